/*
 * Checks the conversions between a three-part resource identifier and its slash-separated text and
 * JSON forms. BuildString and ParseString are tested directly. The marshal functions are then
 * tested on Identifier values made by Id and read back by PartsOf. Building trims white space and
 * drops empty parts, while parsing splits without trimming, so only identifiers with trimmed parts
 * survive a round trip unchanged.
 */
#include "rpc/resource/resource.h"

#include <gtest/gtest.h>

#include <string>
#include <tuple>

namespace kestrun::resource {
namespace {

using Parts = std::tuple<std::string, std::string, std::string>;
using toolkit::rpc::Identifier;

Identifier Id(const std::string& application, const std::string& type, const std::string& id) {
  Identifier out;
  out.set_application_name(application);
  out.set_resource_type(type);
  out.set_resource_id(id);
  return out;
}

// Flattens an identifier into a tuple so that a whole decoded result is compared in one EXPECT_EQ.
Parts PartsOf(const Identifier& id) { return {id.application_name(), id.resource_type(), id.resource_id()}; }

struct BuildCase {
  Parts parts;
  const char* want;
};

// Each part is trimmed at both ends, multi-byte Unicode white space included, and a part left
// empty adds no slash; inner spaces and slashes stay.
TEST(BuildString, TrimsAndSkipsEmptyParts) {
  const BuildCase cases[] = {
      {{"", "user", "42"}, "user/42"},
      {{"  ", "user", "42"}, "user/42"},
      {{"app", "", "42"}, "app/42"},
      {{"app", "user", "42"}, "app/user/42"},
      {{"", "", ""}, ""},
      {{" \t", "\n", "\r\v\f"}, ""},
      {{" a ", "\tb\n", "c "}, "a/b/c"},
      {{"a b", "", ""}, "a b"},
      {{"\xE3\x80\x80" "a\xC2\xA0", "\xE2\x80\xA8", "b\xC2\x85"}, "a/b"},  // Unicode white space
      {{"\xC3\xA9", "", ""}, "\xC3\xA9"},                                    // not white space
      {{"", "", "x/y"}, "x/y"},
  };
  for (const BuildCase& c : cases) {
    EXPECT_EQ(BuildString(std::get<0>(c.parts), std::get<1>(c.parts), std::get<2>(c.parts)), c.want);
  }
}

struct ParseCase {
  const char* text;
  Parts want;
};

// Fewer than three parts fill from the right, so "app/42" gives an empty application. Past the
// second slash the rest stays in the id, and no part is trimmed.
TEST(ParseString, SplitsIntoAtMostThreeParts) {
  const ParseCase cases[] = {
      {"user/42", {"", "user", "42"}},
      {"app/42", {"", "app", "42"}},
      {"app/user/42", {"app", "user", "42"}},
      {"/a/b/c/d/", {"a", "b", "c/d"}},
      {"x", {"", "", "x"}},
      {"", {"", "", ""}},
      {"///", {"", "", ""}},
      {"a//b", {"a", "", "b"}},
      {" a / b ", {"", " a ", " b "}},
  };
  for (const ParseCase& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseString(c.text), c.want);
  }
}

TEST(IdentifierText, IsBuildString) {
  EXPECT_EQ(MarshalText(Id(" app ", "user", "42")), "app/user/42");
  EXPECT_EQ(MarshalText(Id("", "", "")), "");
}

struct JsonEncodeCase {
  Identifier id;
  const char* want;
};

TEST(IdentifierJson, EncodesTheTextAsAJsonString) {
  const JsonEncodeCase cases[] = {
      {Id("", "user", "42"), R"("user/42")"},
      {Id("", "", ""), R"("null")"},
      {Id(" ", "\t", ""), R"("null")"},
      {Id("a\"b", "c\\d", "e\nf"), R"("a\"b/c\\d/e\nf")"},
      {Id("", "<t>", "&"), R"("\u003ct\u003e/\u0026")"},
  };
  for (const JsonEncodeCase& c : cases) {
    EXPECT_EQ(MarshalJSON(c.id), c.want);
  }
}

struct JsonDecodeCase {
  std::string json;
  Parts want;
};

// Bare text, the bare null literal and an unterminated string all fall back to plain parsing of
// the text.
TEST(IdentifierJson, DecodesStringsAndBareText) {
  const JsonDecodeCase cases[] = {
      {R"("user/42")", {"", "user", "42"}},
      {R"("app/user/42")", {"app", "user", "42"}},
      {R"("null")", {"", "", ""}},
      {"null", {"", "", ""}},
      {"user/42", {"", "user", "42"}},
      {R"("""a/b""")", {"", "a", "b"}},
      {R"("a\"b/c\\d/e\nf")", {"a\"b", "c\\d", "e\nf"}},
      {R"("\u003ct\u003e/\u0026")", {"", "<t>", "&"}},
      {R"(  "x/y"  )", {"", "x", "y"}},
      {R"("")", {"", "", ""}},
      {"", {"", "", ""}},
      {"5", {"", "", "5"}},
      {R"("unterminated)", {"", "", "unterminated"}},
  };
  for (const JsonDecodeCase& c : cases) {
    SCOPED_TRACE(c.json);
    // Seeding with "old" shows that UnmarshalJSON overwrites every part, even with empty ones.
    Identifier id = Id("old", "old", "old");
    UnmarshalJSON(id, c.json);
    EXPECT_EQ(PartsOf(id), c.want);
  }
}

// "a/b/c" comes back whole because parsing keeps everything past the second slash in the id.
TEST(IdentifierJson, RoundTrips) {
  for (const Identifier& id : {Id("", "", ""), Id("", "user", "42"), Id("app", "user", "a/b/c"),
                               Id("q\"uote", "back\\slash", "ctl\x01<&>"), Id("", "\xC3\xA9", "x\xE2\x80\xA9y")}) {
    Identifier back = Id("x", "y", "z");
    UnmarshalJSON(back, MarshalJSON(id));
    EXPECT_EQ(PartsOf(back), PartsOf(id)) << MarshalJSON(id);
  }
}

}  // namespace
}  // namespace kestrun::resource
