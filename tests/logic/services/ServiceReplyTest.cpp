// Reading reply bodies and the outcome tables of the update check and the first-install report.
#include "logic/services/ServiceReply.h"
#include "logic/services/LogLine.h"

#include <gtest/gtest.h>

namespace {

using ServiceReply::LaunchReportVerdict;
using ServiceReply::UpdateVerdict;

// A body need not be an object to parse: bare numbers, strings, true and null pass, and whitespace
// around the value is ignored. Turning down a value that is no object is left to the evaluate
// functions, whose tables below expect notAnObject for it.
TEST(ServiceReply, ParseBodyAcceptsAnyTopLevelJsonValue) {
    for (const char* body : {"{}", "[]", "42", "-1.5", "\"text\"", "true", "null", " {\"a\":1} \n"})
        EXPECT_TRUE(ServiceReply::parseBody(body)) << body;
}

// Each body fails for its own reason: empty, blank, HTML from a gateway, an object cut off before
// its brace, two values in a row, bytes that are not UTF-8 inside a string, and nesting over the
// limit.
TEST(ServiceReply, ParseBodyRefusesWhatIsNotJson) {
    // One bracket more than the limit allows. Left open it is broken JSON anyway, so deepClosed
    // adds the matching brackets: that text is well formed, and its depth alone gets it refused.
    const std::string deep(ServiceReply::kMaxNestingDepth + 1, '[');
    const std::string deepClosed = deep + std::string(deep.size(), ']');
    // The message is cut to 40 characters because the two nested bodies would otherwise fill the
    // log with brackets.
    for (const std::string& body :
         {std::string(), std::string("   "), std::string("<html><body>Bad Gateway</body></html>"),
          std::string("{\"code\":0"), std::string("{} {}"), std::string("\"\xff\xfe\""), deep,
          deepClosed})
        EXPECT_FALSE(ServiceReply::parseBody(body)) << body.substr(0, 40);
}

// Depth is counted from structure only. The first string holds twice the permitted number of
// brackets and still passes; the second begins with an escaped quote, which does not end the
// string, so the brackets after it are text too.
TEST(ServiceReply, NestingInsideStringsDoesNotCount) {
    const std::string brackets(ServiceReply::kMaxNestingDepth * 2, '[');
    EXPECT_TRUE(ServiceReply::parseBody("{\"note\":\"" + brackets + "\",\"q\":\"\\\"[[\"}"));
    // Exactly kMaxNestingDepth levels are accepted. Together with the refusal of one level more,
    // this fixes the limit as inclusive.
    const std::string nested(ServiceReply::kMaxNestingDepth, '[');
    EXPECT_TRUE(ServiceReply::parseBody(nested + std::string(nested.size(), ']')));
}

// One row of the update table. The body is run through parseBody first, so a row covers the whole
// way from the received text to the verdict.
struct UpdateCase {
    const char* body; // nullptr: a transport failure
    UpdateVerdict verdict;
    // Filled only where code is 0 and the data object carries the version as a string; a
    // newVersion verdict without a version is a valid outcome.
    std::optional<std::string> version;
};

class UpdateReplyTable : public testing::TestWithParam<UpdateCase> {};

TEST_P(UpdateReplyTable, GivesTheOutcomeOfTheReply) {
    const UpdateCase& c = GetParam();
    // A null body stands in for a request that never produced text, while "" is a real body that
    // the parser refuses; both end as failed. HttpReply is spelled out so that both branches of
    // the conditional have a common type.
    const HttpReply reply = c.body ? ServiceReply::parseBody(c.body) : HttpReply(Error{"offline"});
    const ServiceReply::UpdateEvaluation evaluation = ServiceReply::evaluateUpdate(reply);
    EXPECT_EQ(evaluation.verdict, c.verdict) << (c.body ? c.body : "(failure)");
    EXPECT_EQ(evaluation.version, c.version) << (c.body ? c.body : "(failure)");
}

// The rows follow the order of the checks: failure, not an object, no integer code, non-zero code,
// code 0. A code of 0.0 or "0" counts as no code, since only an integer will do.
// 18446744073709551615 is 2^64-1, too large for a signed 64-bit integer, and still counts as a
// non-zero code. With code -1 the version sent along is dropped. The version is read from the key
// spelled lastest_version; under latest_version it is not found.
INSTANTIATE_TEST_SUITE_P(
    Table, UpdateReplyTable,
    testing::Values(
        UpdateCase{nullptr, UpdateVerdict::failed, std::nullopt},
        UpdateCase{"", UpdateVerdict::failed, std::nullopt},
        UpdateCase{"<html>500</html>", UpdateVerdict::failed, std::nullopt},
        UpdateCase{"[{\"code\":0}]", UpdateVerdict::notAnObject, std::nullopt},
        UpdateCase{"0", UpdateVerdict::notAnObject, std::nullopt},
        UpdateCase{"\"2.0\"", UpdateVerdict::notAnObject, std::nullopt},
        UpdateCase{"null", UpdateVerdict::notAnObject, std::nullopt},
        UpdateCase{"{}", UpdateVerdict::noCode, std::nullopt},
        UpdateCase{"{\"data\":{\"lastest_version\":\"2.0\"}}", UpdateVerdict::noCode, std::nullopt},
        UpdateCase{"{\"code\":\"0\"}", UpdateVerdict::noCode, std::nullopt},
        UpdateCase{"{\"code\":0.0}", UpdateVerdict::noCode, std::nullopt},
        UpdateCase{"{\"code\":null}", UpdateVerdict::noCode, std::nullopt},
        UpdateCase{"{\"code\":1}", UpdateVerdict::alreadyLatest, std::nullopt},
        UpdateCase{"{\"code\":-1,\"data\":{\"lastest_version\":\"2.0\"}}",
                   UpdateVerdict::alreadyLatest, std::nullopt},
        UpdateCase{"{\"code\":18446744073709551615}", UpdateVerdict::alreadyLatest, std::nullopt},
        UpdateCase{"{\"code\":0,\"data\":{\"lastest_version\":\"2.0\"}}", UpdateVerdict::newVersion,
                   "2.0"},
        UpdateCase{"{\"code\":0}", UpdateVerdict::newVersion, std::nullopt},
        UpdateCase{"{\"code\":0,\"data\":[]}", UpdateVerdict::newVersion, std::nullopt},
        UpdateCase{"{\"code\":0,\"data\":\"2.0\"}", UpdateVerdict::newVersion, std::nullopt},
        UpdateCase{"{\"code\":0,\"data\":{}}", UpdateVerdict::newVersion, std::nullopt},
        UpdateCase{"{\"code\":0,\"data\":{\"lastest_version\":2}}", UpdateVerdict::newVersion,
                   std::nullopt},
        UpdateCase{"{\"code\":0,\"data\":{\"latest_version\":\"2.0\"}}", UpdateVerdict::newVersion,
                   std::nullopt}));

// The error text must come through unchanged, because it is the only thing that tells one failed
// check from another once the verdict is failed.
TEST(ServiceReply, UpdateFailureKeepsTheClientsDescription) {
    const ServiceReply::UpdateEvaluation evaluation =
        ServiceReply::evaluateUpdate(Error{"Connection refused"});
    EXPECT_EQ(evaluation.failure, "Connection refused");
}

// Needs no version field: this evaluation is judged by its verdict alone.
struct LaunchCase {
    const char* body; // nullptr: a transport failure
    LaunchReportVerdict verdict;
};

class LaunchReportReplyTable : public testing::TestWithParam<LaunchCase> {};

// Code 0 is accepted whatever other members come with it, code 2 is rejected, and a code that is
// the string "0" counts as missing rather than as zero.
TEST_P(LaunchReportReplyTable, OnlyCodeZeroIsAccepted) {
    const LaunchCase& c = GetParam();
    const HttpReply reply = c.body ? ServiceReply::parseBody(c.body) : HttpReply(Error{"offline"});
    EXPECT_EQ(ServiceReply::evaluateLaunchReport(reply).verdict, c.verdict)
        << (c.body ? c.body : "(failure)");
}

// Both kinds of failure are here as in the update table: no reply at all, and a reply whose text
// does not parse.
INSTANTIATE_TEST_SUITE_P(
    Table, LaunchReportReplyTable,
    testing::Values(LaunchCase{nullptr, LaunchReportVerdict::failed},
                    LaunchCase{"", LaunchReportVerdict::failed},
                    LaunchCase{"<!DOCTYPE html>", LaunchReportVerdict::failed},
                    LaunchCase{"true", LaunchReportVerdict::notAnObject},
                    LaunchCase{"[]", LaunchReportVerdict::notAnObject},
                    LaunchCase{"{}", LaunchReportVerdict::noCode},
                    LaunchCase{"{\"code\":\"0\"}", LaunchReportVerdict::noCode},
                    LaunchCase{"{\"code\":2}", LaunchReportVerdict::rejected},
                    LaunchCase{"{\"code\":0}", LaunchReportVerdict::accepted},
                    LaunchCase{"{\"code\":0,\"msg\":\"ok\"}", LaunchReportVerdict::accepted}));

// The text is a std::string and not a C string because one row has a zero byte in the middle,
// where a C string would end.
struct QuoteCase {
    std::string text;
    std::string line;
};

class QuotedLogLine : public testing::TestWithParam<QuoteCase> {};

// The whole result is compared, so the surrounding quotes are part of what is checked.
TEST_P(QuotedLogLine, EscapesQuotesBackslashesAndControlCharacters) {
    EXPECT_EQ(LogLine::quoted(GetParam().text), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(Table, QuotedLogLine,
                         testing::Values(QuoteCase{"sendFirstInstallGAEvent Succeed",
                                                   "\"sendFirstInstallGAEvent Succeed\""},
                                         QuoteCase{"", "\"\""},
                                         QuoteCase{"say \"hi\"", "\"say \\\"hi\\\"\""},
                                         QuoteCase{"C:\\path", "\"C:\\\\path\""},
                                         QuoteCase{"one\ntwo\r\tend", "\"one\\ntwo\\r\\tend\""},
                                         QuoteCase{std::string("nul\0x", 5), "\"nul\\0x\""},
                                         QuoteCase{"\x1b[31mred\x7f", "\"\\u{1B}[31mred\\u{7F}\""},
                                         QuoteCase{"Größe 中", "\"Größe 中\""}));

} // namespace
