// The top-bar menu's side in Paneforge: what the status menu controller sets arrives at the agent
// as one menu command per pass, in the tray's order and groups, and the names the agent reports
// back lead to the right items.
#include "gnome/GnomeTopBarMenu.h"

#include <QCoreApplication>
#include <QJsonArray>

#include <gtest/gtest.h>

namespace {

struct Sent {
    std::vector<QJsonObject> commands;
};

GnomeTopBarMenu menuFor(Sent& sent) {
    return GnomeTopBarMenu(
        [&sent](const QJsonObject& command) { sent.commands.push_back(command); },
        [](const std::string& key, std::uint32_t flags) {
            return "mods" + std::to_string(flags) + "+" + key;
        });
}

void settle() {
    QCoreApplication::processEvents();
}

TEST(GnomeTopBarMenu, SendsOneCommandPerPassOnlyOnceCreated) {
    Sent sent;
    GnomeTopBarMenu menu = menuFor(sent);
    menu.setTitle(MenuItem::left, "Left Half");
    settle();
    EXPECT_TRUE(sent.commands.empty()) << "nothing before the status item exists";

    menu.createStatusItem("statusIcon");
    for (const MenuItemEntry& entry : MenuItems::kAll)
        menu.setTitle(entry.item, std::string(entry.titleKey) + " text");
    menu.setKeyEquivalent(MenuItem::left, "\xEF\x9C\x82", 0xC0000);
    menu.setEnabled(MenuItem::tileAllWindows, false);
    settle();
    ASSERT_EQ(sent.commands.size(), 1u);

    const QJsonObject command = sent.commands.front();
    EXPECT_EQ(command["command"].toString(), "menu");
    const QJsonArray items = command["items"].toArray();
    // Twenty-three items and eight separators, as the tray groups them.
    ASSERT_EQ(items.size(), 31);
    EXPECT_EQ(items[0].toObject()["name"].toString(), "Position.Top");
    EXPECT_TRUE(items[4].toObject()["separator"].toBool()) << "after the halves";
    const QJsonObject left = items[1].toObject();
    EXPECT_EQ(left["label"].toString(), "Position.Left text");
    EXPECT_EQ(left["accel"].toString(), QString::fromUtf8("mods786432+\xEF\x9C\x82"));
    EXPECT_TRUE(left["enabled"].toBool());
    const QJsonObject last = items[30].toObject();
    EXPECT_EQ(last["name"].toString(), "Menu.Quit");
    bool tileAllDisabled = false;
    for (const auto& value : items)
        if (value.toObject()["name"].toString() == "Position.TileAll")
            tileAllDisabled = !value.toObject()["enabled"].toBool();
    EXPECT_TRUE(tileAllDisabled);

    menu.republish();
    settle();
    EXPECT_EQ(sent.commands.size(), 2u) << "a new agent gets the menu again";
}

TEST(GnomeTopBarMenu, ClearedKeyShowsNoText) {
    Sent sent;
    GnomeTopBarMenu menu = menuFor(sent);
    menu.createStatusItem("statusIcon");
    menu.setKeyEquivalent(MenuItem::center, "c", 0xC0000);
    menu.setKeyEquivalent(MenuItem::center, "", 0);
    settle();
    ASSERT_EQ(sent.commands.size(), 1u);
    for (const auto& value : sent.commands.front()["items"].toArray()) {
        if (value.toObject()["name"].toString() == "Position.Center") {
            EXPECT_EQ(value.toObject()["accel"].toString(), "");
        }
    }
}

TEST(GnomeTopBarMenu, NamesLeadBackToItems) {
    for (const MenuItemEntry& entry : MenuItems::kAll)
        EXPECT_EQ(GnomeTopBarMenu::itemNamed(std::string(entry.titleKey)), entry.item);
    EXPECT_EQ(GnomeTopBarMenu::itemNamed("Menu.quit"), std::nullopt);
    EXPECT_EQ(GnomeTopBarMenu::itemNamed(""), std::nullopt);
}

// The name comes from the agent: it is read as the bridge reads every string an agent sends,
// up to 4 KiB of UTF-8, not taken whatever its size up to a whole message's 256 KiB.
TEST(GnomeTopBarMenu, AnActivatedNameIsReadWithinTheBridgesLimitForAString) {
    const auto activated = [](const QJsonValue& name) {
        return GnomeTopBarMenu::itemActivated(
            QJsonObject{{QStringLiteral("event"), QStringLiteral("menuActivated")},
                        {QStringLiteral("name"), name}});
    };
    const Expected<std::optional<MenuItem>> known = activated(QStringLiteral("Position.Left"));
    ASSERT_TRUE(known);
    EXPECT_EQ(known.value(), MenuItem::left);
    // Unknown names at the limit, and texts that are no name at all: no item, no error.
    for (const QJsonValue& unknown :
         {QJsonValue(QString(4096, QLatin1Char('a'))), QJsonValue(QString()), QJsonValue(42),
          QJsonValue(QJsonValue::Null), QJsonValue(QJsonArray{QStringLiteral("Position.Left")})}) {
        const Expected<std::optional<MenuItem>> item = activated(unknown);
        ASSERT_TRUE(item) << item.error().description;
        EXPECT_EQ(item.value(), std::nullopt);
    }
    // Beyond it, counted in bytes: 4,097 letters, or 2,049 two-byte letters (fewer characters).
    for (const QString& tooLong :
         {QString(4097, QLatin1Char('a')), QString(2049, QChar(0xE9)),
          QStringLiteral("Position.Left") + QString(256 * 1024, QLatin1Char(' '))}) {
        const Expected<std::optional<MenuItem>> item = activated(tooLong);
        ASSERT_FALSE(item) << tooLong.size();
        EXPECT_NE(item.error().description.find("longer than 4096 bytes"), std::string::npos)
            << item.error().description;
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
