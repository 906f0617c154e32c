// The agent's shortcut binder over a desktop whose shortcut service answers later: a key keeps its
// last known status until the answer, only the answer to its newest assignment counts, whoever
// shows the status hears of the answer, and a silent service is asked again.
#include "bridge/AgentShortcutBinder.h"
#include "TemporaryFolder.h"
#include "bridge/AgentWindowSystem.h"
#include "bridge/BridgeService.h"
#include "bridge/ShortcutKeyAssigner.h"
#include "logic/shortcuts/ShortcutManager.h"
#include "logic/shortcuts/VirtualKeyCodes.h"
#include "logic/support/TraceLog.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QElapsedTimer>
#include <QJsonObject>

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// Keeps every request and answers only when the test says.
class HeldKeyAssigner final : public ShortcutKeyAssigner {
public:
    struct Request {
        std::string name;
        std::optional<Shortcut> shortcut;
        Answer answer;
    };

    void assign(const std::string& name, const std::string&,
                const std::optional<Shortcut>& shortcut, Answer answer) override {
        requests.push_back({name, shortcut, std::move(answer)});
    }

    std::vector<Request> requests;
};

const Shortcut kControlAltLeft(123, ModifierFlag::control | ModifierFlag::alt);
const Shortcut kControlAltJ(VirtualKeyCodes::j, ModifierFlag::control | ModifierFlag::alt);
const Shortcut kControlAltK(VirtualKeyCodes::k, ModifierFlag::control | ModifierFlag::alt);

KeyAssignment answer(BindingState state) {
    return {{state, state == BindingState::taken ? "another KDE shortcut has this key" : ""}};
}

class AgentShortcutBinderTest : public testing::Test {
protected:
    void SetUp() override {
        shortcuts.registerDefaultShortcuts();
        binder->observeStatus([this](std::string_view key) { told.emplace_back(key); });
        binder->bind("left", [] {});
        registered();
    }

    // The agent confirms the registration, as after its hello: every key is assigned.
    void registered() {
        system.handleEvent(
            QJsonObject{{QStringLiteral("event"), QStringLiteral("shortcutsRegistered")}});
    }

    void waitFor(const std::function<bool()>& condition) {
        QElapsedTimer timer;
        timer.start();
        while (!condition() && timer.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }

    TemporaryFolder folder;
    std::ostringstream warnings;
    SettingsStore settings{folder.path() / "settings.json", warnings};
    ShortcutManager shortcuts{settings};
    std::ostringstream traceText;
    TraceLog trace{traceText};
    BridgeService bridge{QDBusConnection(QStringLiteral("paneforge-tests-no-bus")),
                         QStringLiteral("org.kde.KWin"), trace};
    AgentWindowSystem system{bridge, "KWin script", "kwin", trace};
    HeldKeyAssigner assigner;
    std::optional<AgentShortcutBinder> binder{
        std::in_place,
        AgentShortcutBinder::Dependencies{
            settings, bridge, system, &assigner,
            [](const std::string& key) { return "Paneforge: " + key; }, trace, 50ms}};
    std::vector<std::string> told;
};

TEST_F(AgentShortcutBinderTest, AKeyWaitsForTheDesktopAndWhoeverShowsItHearsTheAnswer) {
    ASSERT_EQ(assigner.requests.size(), 1u);
    EXPECT_EQ(assigner.requests[0].name, "paneforge-left");
    EXPECT_EQ(assigner.requests[0].shortcut, kControlAltLeft);
    EXPECT_EQ(binder->status("left").state, BindingState::unavailable);
    told.clear();

    assigner.requests[0].answer(answer(BindingState::taken));
    EXPECT_EQ(binder->status("left").state, BindingState::taken);
    EXPECT_EQ(told, std::vector<std::string>{"left"});

    // Assigned again with the same combination (a new KWin): the last answer stands meanwhile.
    registered();
    ASSERT_EQ(assigner.requests.size(), 2u);
    EXPECT_EQ(binder->status("left").state, BindingState::taken);
    // Another combination: the old answer says nothing about it.
    settings.setData("left", kControlAltJ.archived());
    ASSERT_EQ(assigner.requests.size(), 3u);
    EXPECT_EQ(binder->status("left").state, BindingState::unavailable);
    EXPECT_EQ(binder->status("left").detail, "waiting for the desktop's shortcut service");
}

struct AnswerOrder {
    const char* name;
    // Indexes into the requests for J then K, in the order their answers arrive.
    std::vector<std::size_t> order;
};

void PrintTo(const AnswerOrder& c, std::ostream* out) {
    *out << c.name;
}

class QuickSecondChange : public AgentShortcutBinderTest,
                          public testing::WithParamInterface<AnswerOrder> {};

TEST_P(QuickSecondChange, LeavesTheNewestAnswerInPlace) {
    settings.setData("left", kControlAltJ.archived());
    settings.setData("left", kControlAltK.archived());
    ASSERT_EQ(assigner.requests.size(), 3u);
    ASSERT_EQ(assigner.requests[1].shortcut, kControlAltJ);
    ASSERT_EQ(assigner.requests[2].shortcut, kControlAltK);
    // J was taken by another program, K is free.
    const KeyAssignment answers[] = {answer(BindingState::taken), answer(BindingState::active)};
    for (std::size_t i : GetParam().order)
        assigner.requests[1 + i].answer(answers[i]);
    EXPECT_EQ(binder->status("left").state, BindingState::active);
    // The answer to the very first assignment comes last of all, and changes nothing either.
    assigner.requests[0].answer(answer(BindingState::taken));
    EXPECT_EQ(binder->status("left").state, BindingState::active);
}

INSTANTIATE_TEST_SUITE_P(AgentShortcutBinder, QuickSecondChange,
                         testing::Values(AnswerOrder{"InOrder", {0, 1}},
                                         AnswerOrder{"NewestFirst", {1, 0}}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AgentShortcutBinderTest, AKeyBoundAgainTakesNoAnswerMeantForItsEarlierBinding) {
    binder->bind("left", [] {});
    // The unbind's key taken back, then the new binding's assignment.
    ASSERT_EQ(assigner.requests.size(), 3u);
    EXPECT_EQ(assigner.requests[1].shortcut, std::nullopt);
    assigner.requests[2].answer(answer(BindingState::active));
    assigner.requests[0].answer(answer(BindingState::taken));
    EXPECT_EQ(binder->status("left").state, BindingState::active);
}

TEST_F(AgentShortcutBinderTest, ASilentServiceGivesNoAnswerThenIsAskedAgain) {
    assigner.requests[0].answer(
        {{BindingState::unavailable, "KDE's shortcut service does not answer"}, true});
    EXPECT_EQ(binder->status("left").detail, "KDE's shortcut service does not answer");
    waitFor([this] { return assigner.requests.size() == 2; });
    ASSERT_EQ(assigner.requests.size(), 2u) << "asked again after the retry delay";
    EXPECT_EQ(assigner.requests[1].shortcut, kControlAltLeft);
    // Until it answers, the key says what it said.
    EXPECT_EQ(binder->status("left").detail, "KDE's shortcut service does not answer");
    assigner.requests[1].answer(answer(BindingState::active));
    EXPECT_EQ(binder->status("left").state, BindingState::active);
    // Answered: nothing more is asked.
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < 300)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    EXPECT_EQ(assigner.requests.size(), 2u);
}

TEST_F(AgentShortcutBinderTest, AnAnswerAfterTheBinderIsGoneIsDropped) {
    HeldKeyAssigner::Answer late = assigner.requests[0].answer;
    binder.reset();
    late(answer(BindingState::active));
    EXPECT_EQ(traceText.str().find("registered with the desktop"), std::string::npos);
}

} // namespace
