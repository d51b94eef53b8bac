/*
 * Parses one JSON element per row, reads its facts and compares every field, including the list of
 * malformed names, with an expected VideoFacts. Expected values come from small builders: an empty
 * VideoFacts, one with only malformed names, or the full set with some changes.
 */
#include "feed/video_facts.h"

#include <gtest/gtest.h>

namespace {

// `expected` starts out empty, so a row states only the facts it should yield; whatever it leaves
// unset must be absent from the result too.
struct FactsCase {
    const char* name;
    std::string item;  // one element of `feeds`, as JSON
    VideoFacts expected;
};

void PrintTo(const FactsCase& c, std::ostream* os) { *os << c.name; }

// For rows in which nothing usable is found: all facts stay absent and only the given names are
// reported, in reading order.
VideoFacts malformed(std::vector<std::string> fields) {
    VideoFacts facts;
    facts.malformed = std::move(fields);
    return facts;
}

// The facts that FULL_PHOTO and FULL_AUTHOR together describe. A change to either text has to be
// matched here.
VideoFacts full() {
    VideoFacts facts;
    facts.published_ms = 1709642096000;
    facts.cover_url = "http://h/c1.jpg";
    facts.duration_ms = 61000;
    facts.view_count = 12;
    facts.like_count = 3;
    facts.author_id = "3x9k";
    facts.author_name = "作者";
    facts.avatar_url = "http://h/a.jpg";
    return facts;
}

// Applies `change` to a fresh copy of the full facts, so a row can spell out only its differences
// and rows cannot affect one another.
template <typename Change>
VideoFacts full_but(Change change) {
    VideoFacts facts = full();
    change(facts);
    return facts;
}

// Members without the surrounding braces, so that a row can join them with others into one
// element. The two cover addresses differ on purpose: full() expects c1.jpg, which proves that the
// list wins over coverUrl.
const std::string FULL_PHOTO = R"("photo":{"id":"v1","timestamp":1709642096000,"coverUrls":[{"url":"http://h/c1.jpg"}],
    "coverUrl":"http://h/c2.jpg","duration":61000,"viewCount":12,"likeCount":3})";
const std::string FULL_AUTHOR = R"("author":{"id":"3x9k","name":"作者","headerUrl":"http://h/a.jpg"})";

class ReadVideoFacts : public testing::TestWithParam<FactsCase> {};

// Fields are compared one at a time, so a failure names the fact that differs.
TEST_P(ReadVideoFacts, TakesWhatIsUsableAndNamesTheRest) {
    const FactsCase& c = GetParam();
    const VideoFacts facts = read_video_facts(Json::parse(c.item));
    EXPECT_EQ(facts.published_ms, c.expected.published_ms);
    EXPECT_EQ(facts.cover_url, c.expected.cover_url);
    EXPECT_EQ(facts.duration_ms, c.expected.duration_ms);
    EXPECT_EQ(facts.view_count, c.expected.view_count);
    EXPECT_EQ(facts.like_count, c.expected.like_count);
    EXPECT_EQ(facts.author_id, c.expected.author_id);
    EXPECT_EQ(facts.author_name, c.expected.author_name);
    EXPECT_EQ(facts.avatar_url, c.expected.avatar_url);
    // Vector equality also checks the order of the names, not just which ones are there.
    EXPECT_EQ(facts.malformed, c.expected.malformed);
}

// The timestamp rows sit on both sides of the limits: 0 and 32503679999999 are accepted, -1 and
// 32503680000000 are refused. 18446744073709551615 checks that a value beyond the signed range
// does not wrap round to a negative one, and 1e300 is refused as not being an integer. A malformed
// cover list is still reported when coverUrl supplies the address. Null and empty members are
// absent and leave `malformed` empty.
INSTANTIATE_TEST_SUITE_P(
    Fields, ReadVideoFacts,
    testing::Values(
        FactsCase{"Everything", "{" + FULL_PHOTO + "," + FULL_AUTHOR + "}", full()},
        FactsCase{"Nothing", R"({"photo":{"id":"v1"}})", VideoFacts{}},
        FactsCase{"NotAnObject", R"([1,2])", VideoFacts{}},
        FactsCase{"PhotoNotAnObject", R"({"photo":"x"})", VideoFacts{}},
        FactsCase{"NullsAndEmptyTextsAreAbsent",
                  R"({"photo":{"timestamp":null,"coverUrl":"","duration":null},"author":{"name":"","headerUrl":null}})",
                  VideoFacts{}},
        FactsCase{"CoverUrlWhenNoList", R"({"photo":{"coverUrl":"http://h/c2.jpg"}})",
                  [] { VideoFacts f; f.cover_url = "http://h/c2.jpg"; return f; }()},
        FactsCase{"CoverUrlWhenListEmpty", R"({"photo":{"coverUrls":[],"coverUrl":"http://h/c2.jpg"}})",
                  [] { VideoFacts f; f.cover_url = "http://h/c2.jpg"; return f; }()},
        FactsCase{"CoverListMalformedFallsBack", R"({"photo":{"coverUrls":[{"url":5}],"coverUrl":"http://h/c2.jpg"}})",
                  [] { VideoFacts f; f.cover_url = "http://h/c2.jpg"; f.malformed = {"photo.coverUrls"}; return f; }()},
        FactsCase{"CoverListNotAList", R"({"photo":{"coverUrls":"http://h/c1.jpg"}})", malformed({"photo.coverUrls"})},
        FactsCase{"TimestampAsText", R"({"photo":{"timestamp":"1709642096000"}})", malformed({"photo.timestamp"})},
        FactsCase{"TimestampWithFraction", R"({"photo":{"timestamp":1709642096000.5}})", malformed({"photo.timestamp"})},
        FactsCase{"TimestampNegative", R"({"photo":{"timestamp":-1}})", malformed({"photo.timestamp"})},
        FactsCase{"TimestampFarFuture", R"({"photo":{"timestamp":32503680000000}})", malformed({"photo.timestamp"})},
        FactsCase{"TimestampLastMomentOf2999", R"({"photo":{"timestamp":32503679999999}})",
                  [] { VideoFacts f; f.published_ms = 32503679999999; return f; }()},
        FactsCase{"TimestampPastSixtyFourBits", R"({"photo":{"timestamp":18446744073709551615}})",
                  malformed({"photo.timestamp"})},
        FactsCase{"TimestampHuge", R"({"photo":{"timestamp":1e300}})", malformed({"photo.timestamp"})},
        FactsCase{"TimestampZero", R"({"photo":{"timestamp":0}})",
                  [] { VideoFacts f; f.published_ms = 0; return f; }()},
        FactsCase{"CountsOfWrongType", R"({"photo":{"duration":"61s","viewCount":-5,"likeCount":true}})",
                  malformed({"photo.duration", "photo.viewCount", "photo.likeCount"})},
        FactsCase{"AuthorNotAnObject", "{" + FULL_PHOTO + R"(,"author":"作者"})",
                  full_but([](VideoFacts& f) {
                      // Only the author facts are lost; those from the photo stay as full() gives
                      // them.
                      f.author_id.reset(); f.author_name.reset(); f.avatar_url.reset(); f.malformed = {"author"};
                  })},
        FactsCase{"AuthorIdAsNumber", R"({"author":{"id":123}})", [] { VideoFacts f; f.author_id = "123"; return f; }()},
        FactsCase{"AuthorFieldsOfWrongType", R"({"author":{"id":[1],"name":7,"headerUrl":{}}})",
                  malformed({"author.id", "author.name", "author.headerUrl"})}));

}  // namespace
