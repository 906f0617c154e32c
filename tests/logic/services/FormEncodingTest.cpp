// Form encoding, the wire form of requests and which configured addresses may be used.
#include "logic/services/FormEncoding.h"
#include "logic/services/FormRequest.h"
#include "logic/services/ServiceAddress.h"

#include <gtest/gtest.h>

namespace {

struct EncodingCase {
    const char* text;
    const char* encoded;
};

class PercentEncoding : public testing::TestWithParam<EncodingCase> {};

TEST_P(PercentEncoding, EscapesEverythingOutsideTheQuerySetAndTheDelimiters) {
    EXPECT_EQ(FormEncoding::percentEncode(GetParam().text), GetParam().encoded);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PercentEncoding,
    testing::Values(EncodingCase{"", ""}, EncodingCase{"AZaz09-._~", "AZaz09-._~"},
                    EncodingCase{"a/b?c", "a/b?c"}, EncodingCase{":#[]@", "%3A%23%5B%5D%40"},
                    EncodingCase{"!$&'()*+,;=", "%21%24%26%27%28%29%2A%2B%2C%3B%3D"},
                    EncodingCase{"a b%c", "a%20b%25c"},
                    EncodingCase{"\"<>\\^`{|}", "%22%3C%3E%5C%5E%60%7B%7C%7D"},
                    EncodingCase{"\n\t\x7f", "%0A%09%7F"}, EncodingCase{"é", "%C3%A9"},
                    EncodingCase{"中文", "%E4%B8%AD%E6%96%87"},
                    EncodingCase{"Debian GNU/Linux 12 (bookworm)",
                                 "Debian%20GNU/Linux%2012%20%28bookworm%29"}));

TEST(FormEncoding, PairsAreJoinedInAscendingKeyOrderWithBothSidesEncoded) {
    EXPECT_EQ(FormEncoding::encode({{"version", "1.0"}, {"appid", "0000000001"}}),
              "appid=0000000001&version=1.0");
    EXPECT_EQ(FormEncoding::encode({{"b", ""}, {"a", ""}}), "a=&b=");
    EXPECT_EQ(FormEncoding::encode({{"k&=", "v&=x"}}), "k%26%3D=v%26%3Dx");
    EXPECT_EQ(FormEncoding::encode({}), "");
    // Upper-case letters sort before lower-case ones, byte by byte.
    EXPECT_EQ(FormEncoding::encode({{"appVersion", "1"}, {"appName", "P"}, {"Zed", "z"}}),
              "Zed=z&appName=P&appVersion=1");
}

TEST(FormRequest, GetCarriesTheFormInTheQueryAndNoBody) {
    Expected<FormRequest> request =
        FormRequest::build(HttpMethod::get, "https://api.example.org/homepage/version",
                           {{"version", "1.0"}, {"appid", "0000000001"}});
    ASSERT_TRUE(request);
    EXPECT_EQ(request.value().method, "GET");
    EXPECT_EQ(request.value().url,
              "https://api.example.org/homepage/version?appid=0000000001&version=1.0");
    EXPECT_EQ(request.value().body, "");
    EXPECT_EQ(request.value().contentType, "");

    Expected<FormRequest> withQuery =
        FormRequest::build(HttpMethod::get, "https://h.example/v?x=1", {{"a", "b"}});
    ASSERT_TRUE(withQuery);
    EXPECT_EQ(withQuery.value().url, "https://h.example/v?x=1&a=b");
    Expected<FormRequest> noParameters =
        FormRequest::build(HttpMethod::get, "https://h.example/v", {});
    ASSERT_TRUE(noParameters);
    EXPECT_EQ(noParameters.value().url, "https://h.example/v");
}

TEST(FormRequest, PostCarriesTheFormInTheBodyAsUtf8UrlEncoded) {
    Expected<FormRequest> request = FormRequest::build(
        HttpMethod::post, "https://r.example/api/app/launch", {{"sku", "a b"}, {"appName", "é"}});
    ASSERT_TRUE(request);
    EXPECT_EQ(request.value().method, "POST");
    EXPECT_EQ(request.value().url, "https://r.example/api/app/launch");
    EXPECT_EQ(request.value().body, "appName=%C3%A9&sku=a%20b");
    EXPECT_EQ(request.value().contentType, "application/x-www-form-urlencoded; charset=utf-8");
}

TEST(FormRequest, AnAddressThatCannotBeUsedIsAnError) {
    EXPECT_FALSE(FormRequest::build(HttpMethod::get, "not an address", {}));
    EXPECT_FALSE(FormRequest::build(HttpMethod::post, "", {{"a", "b"}}));
}

struct AddressCase {
    const char* address;
    bool accepted;
};

class ServiceAddressCheck : public testing::TestWithParam<AddressCase> {};

TEST_P(ServiceAddressCheck, AcceptsHttpsAndLoopbackHttpOnly) {
    EXPECT_EQ(ServiceAddress::check(GetParam().address).hasValue(), GetParam().accepted)
        << GetParam().address;
}

INSTANTIATE_TEST_SUITE_P(
    Table, ServiceAddressCheck,
    testing::Values(AddressCase{"https://api.example.org", true},
                    AddressCase{"HTTPS://API.example.org:8443/base", true},
                    AddressCase{"http://127.0.0.1:8080/x", true},
                    AddressCase{"http://127.5.6.7", true}, AddressCase{"http://localhost:9/", true},
                    AddressCase{"http://[::1]:80/", true},
                    AddressCase{"http://api.example.org", false},
                    AddressCase{"http://127.0.0.1.evil.example/", false},
                    AddressCase{"http://127.0.0.1@evil.example/", false},
                    AddressCase{"https://user:secret@api.example.org", false},
                    AddressCase{"file:///etc/passwd", false},
                    AddressCase{"javascript:alert(1)", false}, AddressCase{"https://", false},
                    AddressCase{"https:///path", false},
                    AddressCase{"https://api.example.org/a b", false},
                    AddressCase{"https://api.example.org/\n", false}, AddressCase{"", false}));

TEST(ServiceAddress, JoinAppendsThePathAsItIs) {
    Expected<std::string> joined = ServiceAddress::join("https://w.example", "/download/P.dmg");
    ASSERT_TRUE(joined);
    EXPECT_EQ(joined.value(), "https://w.example/download/P.dmg");
    EXPECT_FALSE(ServiceAddress::join("", "/download/P.dmg"));
}

} // namespace
