// KWin's quick tiling while Paneforge runs: kwinrc edited without losing the rest of the user's
// file, the user's values given back at quit, and a run that crashed put right by the next.
#include "kwin/KWinQuickTiling.h"
#include "logic/support/TraceLog.h"

#include "TemporaryFolder.h"

#include <gtest/gtest.h>

#include <QFile>

namespace {

struct EditCase {
    const char* name;
    QString text;
    std::optional<QString> value;
    QString expected;
};

class KWinConfigEdit : public testing::TestWithParam<EditCase> {};

TEST_P(KWinConfigEdit, ChangesOneKeyAndKeepsEverythingElse) {
    const EditCase& c = GetParam();
    EXPECT_EQ(KWinQuickTiling::withValue(c.text, "Windows", "ElectricBorderTiling", c.value)
                  .toStdString(),
              c.expected.toStdString());
}

INSTANTIATE_TEST_SUITE_P(
    Texts, KWinConfigEdit,
    testing::Values(
        EditCase{"EmptyFile", "", "false", "[Windows]\nElectricBorderTiling=false\n"},
        EditCase{"NoSuchGroup", "[Desktops]\nNumber=4\n", "false",
                 "[Desktops]\nNumber=4\n\n[Windows]\nElectricBorderTiling=false\n"},
        EditCase{
            "KeyInGroup",
            "[Windows]\nBorderSnapZone=10\nElectricBorderTiling=true\n\n[Xwayland]\nScale=1\n",
            "false",
            "[Windows]\nBorderSnapZone=10\nElectricBorderTiling=false\n\n[Xwayland]\nScale=1\n"},
        EditCase{
            "AddedBeforeTheBlankLineOfTheNextGroup",
            "[Windows]\nBorderSnapZone=10\n\n[Xwayland]\nScale=1\n", "false",
            "[Windows]\nBorderSnapZone=10\nElectricBorderTiling=false\n\n[Xwayland]\nScale=1\n"},
        EditCase{"SameKeyInAnotherGroupUntouched",
                 "[Other]\nElectricBorderTiling=true\n[Windows]\nElectricBorderTiling=true",
                 "false",
                 "[Other]\nElectricBorderTiling=true\n[Windows]\nElectricBorderTiling=false"},
        EditCase{"RemovedWhenItWasAbsent",
                 "[Windows]\nElectricBorderTiling=false\nBorderSnapZone=10\n", std::nullopt,
                 "[Windows]\nBorderSnapZone=10\n"},
        EditCase{"DuplicatesAndFlaggedFormsBecomeOne",
                 "[Windows]\nElectricBorderTiling=true\nElectricBorderTiling[$i]=true\n", "false",
                 "[Windows]\nElectricBorderTiling=false\n"},
        EditCase{"APrefixOfAnotherKeyIsNotTheKey", "[Windows]\nElectricBorderTilingDelay=5\n",
                 std::nullopt, "[Windows]\nElectricBorderTilingDelay=5\n"}),
    [](const testing::TestParamInfo<EditCase>& info) { return info.param.name; });

class KWinQuickTilingFiles : public testing::Test {
protected:
    QString path(const char* name) const {
        return QString::fromStdString((folder.path() / name).string());
    }
    QString read(const char* name) const {
        QFile file(path(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void write(const char* name, const QString& text) const {
        QFile file(path(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    KWinQuickTiling make() {
        return KWinQuickTiling(
            {path("kwinrc"), path("record.json")}, [this] { ++reconfigured; }, trace);
    }
    std::optional<QString> value(const char* key) const {
        return KWinQuickTiling::valueOf(read("kwinrc"), "Windows", key);
    }

    TemporaryFolder folder;
    TraceLog trace;
    int reconfigured = 0;
};

TEST_F(KWinQuickTilingFiles, OffWhileRunningAndTheUsersValuesBackAtQuit) {
    write("kwinrc", "[Windows]\nElectricBorderMaximize=true\n\n[Plugins]\nblurEnabled=false\n");
    KWinQuickTiling tiling = make();
    ASSERT_TRUE(tiling.turnOff());
    EXPECT_EQ(value("ElectricBorderTiling"), "false");
    EXPECT_EQ(value("ElectricBorderMaximize"), "false");
    EXPECT_EQ(reconfigured, 1);
    ASSERT_TRUE(tiling.restore());
    // Tiling was absent (KWin's default) and stays absent; maximize was set and is set again.
    EXPECT_EQ(read("kwinrc"),
              "[Windows]\nElectricBorderMaximize=true\n\n[Plugins]\nblurEnabled=false\n");
    EXPECT_EQ(reconfigured, 2);
    EXPECT_FALSE(QFile::exists(path("record.json")));
}

TEST_F(KWinQuickTilingFiles, ARunAfterACrashKeepsTheValuesOfTheRunBefore) {
    write("kwinrc", "[Windows]\nElectricBorderTiling=true\nElectricBorderMaximize=true\n");
    ASSERT_TRUE(make().turnOff());
    // The first run ended without restoring; the second finds kwinrc off and must not take
    // that for the user's choice.
    KWinQuickTiling second = make();
    ASSERT_TRUE(second.turnOff());
    ASSERT_TRUE(second.restore());
    EXPECT_EQ(value("ElectricBorderTiling"), "true");
    EXPECT_EQ(value("ElectricBorderMaximize"), "true");
}

TEST_F(KWinQuickTilingFiles, RestoreWithoutARecordChangesNothing) {
    write("kwinrc", "[Windows]\nElectricBorderTiling=false\n");
    ASSERT_TRUE(make().restore());
    EXPECT_EQ(read("kwinrc"), "[Windows]\nElectricBorderTiling=false\n");
    EXPECT_EQ(reconfigured, 0);
}

TEST_F(KWinQuickTilingFiles, ADamagedRecordGivesKWinsDefaultsBack) {
    write("kwinrc", "[Windows]\nElectricBorderTiling=false\nElectricBorderMaximize=false\n");
    write("record.json", "{not json");
    ASSERT_TRUE(make().restore());
    EXPECT_EQ(value("ElectricBorderTiling"), std::nullopt);
    EXPECT_EQ(value("ElectricBorderMaximize"), std::nullopt);
    EXPECT_FALSE(QFile::exists(path("record.json")));
}

TEST_F(KWinQuickTilingFiles, AnUnwritableConfigIsAnErrorNotASilentSuccess) {
    KWinQuickTiling tiling(
        {path("missing-folder-file/kwinrc"), path("record.json")}, [] {}, trace);
    write("missing-folder-file", "a file where a folder should be");
    EXPECT_FALSE(tiling.turnOff());
}

} // namespace
