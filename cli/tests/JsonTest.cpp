#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "cli/Json.h"
#include "cli/Output.h"
#include "document/tests/support/TableTest.h"

namespace pellugo {
namespace {

using namespace pellugo::test;
using namespace std::string_literals;
using Json = nlohmann::json;

// A text, its JSON string literal, and the text a JSON reader gets back.
struct StringCase : TableRow {
    std::string text;
    std::string literal;
    std::string readBack;
};

class JsonStrings : public testing::TestWithParam<StringCase> {};

TEST_P(JsonStrings, AreEscapedAsJsonRequiresAndReadBack)
{
    const StringCase &row = GetParam();
    EXPECT_EQ(jsonString(row.text), row.literal);
    EXPECT_EQ(Json::parse(jsonString(row.text)).get<std::string>(), row.readBack);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JsonStrings,
    testing::Values(StringCase{{"Plain"}, "C:/Tools", "\"C:/Tools\"", "C:/Tools"},
                    StringCase{{"QuoteAndBackslash"}, "say \"C:\\x\"", R"("say \"C:\\x\"")", "say \"C:\\x\""},
                    StringCase{{"ShortEscapes"}, "\b\f\n\r\t", R"("\b\f\n\r\t")", "\b\f\n\r\t"},
                    StringCase{{"OtherControlCharacters"}, "\x01\x1f\0"s, R"("\u0001\u001f\u0000")", "\x01\x1f\0"s},
                    StringCase{{"DeleteStaysAsItIs"}, "\x7f", "\"\x7f\"", "\x7f"},
                    StringCase{{"NonAsciiStaysUtf8"}, "Zürich ✈ 𝄞", "\"Zürich ✈ 𝄞\"", "Zürich ✈ 𝄞"},
                    StringCase{{"InvalidBytesBecomeReplacementCharacters"}, "a\xff\xc3", "\"a\uFFFD\uFFFD\"",
                               "a\uFFFD\uFFFD"},
                    StringCase{{"Surrogate"}, "\xed\xa0\x80", "\"\uFFFD\uFFFD\uFFFD\"", "\uFFFD\uFFFD\uFFFD"}),
    RowLabel());

TEST(JsonWriter, NestsObjectsAndArraysIntoOneValidDocument)
{
    TextOutput out;
    JsonWriter json(out);
    json.beginObject();
    json.member("name", "x");
    json.key("empty");
    json.beginArray();
    json.endArray();
    json.key("list");
    json.beginArray();
    json.value(true);
    json.null();
    json.value(std::size_t{42});
    json.beginObject();
    json.endObject();
    json.value(std::optional<std::string>("y"));
    json.endArray();
    json.member("none", std::optional<std::string>());
    json.endObject();
    EXPECT_EQ(out.text(), "{\n"
                         "  \"name\": \"x\",\n"
                         "  \"empty\": [],\n"
                         "  \"list\": [\n"
                         "    true,\n"
                         "    null,\n"
                         "    42,\n"
                         "    {},\n"
                         "    \"y\"\n"
                         "  ],\n"
                         "  \"none\": null\n"
                         "}\n");
    EXPECT_EQ(Json::parse(out.text()),
              Json::parse(R"({"name": "x", "empty": [], "list": [true, null, 42, {}, "y"], "none": null})"));
}

} // namespace
} // namespace pellugo
