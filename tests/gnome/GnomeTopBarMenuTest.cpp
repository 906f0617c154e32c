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
    // Twenty-six items and nine separators, as the tray groups them.
    ASSERT_EQ(items.size(), 35);
    EXPECT_EQ(items[0].toObject()["name"].toString(), "Position.Top");
    EXPECT_TRUE(items[4].toObject()["separator"].toBool()) << "after the halves";
    const QJsonObject left = items[1].toObject();
    EXPECT_EQ(left["label"].toString(), "Position.Left text");
    EXPECT_EQ(left["accel"].toString(), QString::fromUtf8("mods786432+\xEF\x9C\x82"));
    EXPECT_TRUE(left["enabled"].toBool());
    const QJsonObject last = items[34].toObject();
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

// The layout submenu: its radio items go with the Layout item, only a change is sent again, and
// the place the agent reports back leads to the layout's name; a place outside what was sent is
// refused, as is one beyond the protocol's bound.
TEST(GnomeTopBarMenu, LayoutChoicesRideOnTheLayoutItemAndComeBackByPlace) {
    Sent sent;
    GnomeTopBarMenu menu = menuFor(sent);
    menu.createStatusItem("statusIcon");
    menu.setLayoutChoices({{"Classic", false}, {"Columns 3", true}, {"Mine & yours", false}});
    settle();
    ASSERT_EQ(sent.commands.size(), 1u);
    QJsonObject layoutItem;
    for (const auto& value : sent.commands.back()["items"].toArray())
        if (value.toObject()["name"].toString() == "Menu.Layout")
            layoutItem = value.toObject();
    const QJsonArray choices = layoutItem["choices"].toArray();
    ASSERT_EQ(choices.size(), 3);
    EXPECT_EQ(choices[1].toObject()["label"].toString(), "Columns 3");
    EXPECT_TRUE(choices[1].toObject()["checked"].toBool());
    EXPECT_FALSE(choices[0].toObject()["checked"].toBool());

    menu.setLayoutChoices({{"Classic", false}, {"Columns 3", true}, {"Mine & yours", false}});
    settle();
    EXPECT_EQ(sent.commands.size(), 1u) << "the same choices again send nothing";

    const auto chosen = [&menu](const QJsonValue& place) {
        QJsonObject event{{QStringLiteral("event"), QStringLiteral("menuActivated")},
                          {QStringLiteral("name"), QStringLiteral("Menu.Layout")}};
        if (!place.isUndefined())
            event.insert(QStringLiteral("choice"), place);
        return menu.layoutActivated(event);
    };
    const Expected<std::optional<std::string>> third = chosen(2);
    ASSERT_TRUE(third);
    EXPECT_EQ(third.value(), std::optional<std::string>("Mine & yours"));
    const Expected<std::optional<std::string>> none = chosen(QJsonValue(QJsonValue::Undefined));
    ASSERT_TRUE(none);
    EXPECT_EQ(none.value(), std::nullopt) << "an item that is no submenu's";
    for (const QJsonValue& refused : {QJsonValue(3), QJsonValue(-1), QJsonValue(64),
                                      QJsonValue(1.5), QJsonValue(QStringLiteral("1"))})
        EXPECT_FALSE(chosen(refused)) << refused.toVariant().toString().toStdString();
}

TEST(GnomeTopBarMenu, AtMostTheProtocolsBoundOfLayoutsIsSent) {
    Sent sent;
    GnomeTopBarMenu menu = menuFor(sent);
    menu.createStatusItem("statusIcon");
    std::vector<LayoutChoice> many;
    for (int i = 0; i < 1000; ++i)
        many.push_back({"Layout " + std::to_string(i), i == 0});
    menu.setLayoutChoices(many);
    settle();
    for (const auto& value : sent.commands.back()["items"].toArray()) {
        if (value.toObject()["name"].toString() == "Menu.Layout") {
            EXPECT_EQ(value.toObject()["choices"].toArray().size(),
                      GnomeTopBarMenu::kMaxLayoutChoices);
        }
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
