#include "cookies/firefox_cookies.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <algorithm>

#include "tests/support/scoped_env.h"
#include "tests/support/temp_dir.h"
#include "util/files.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* MOZ_COOKIES =
    "CREATE TABLE moz_cookies (id INTEGER PRIMARY KEY, originAttributes TEXT NOT NULL DEFAULT '', name TEXT, "
    "value TEXT, host TEXT, path TEXT, expiry INTEGER, lastAccessed INTEGER, creationTime INTEGER, isSecure INTEGER, "
    "isHttpOnly INTEGER, inBrowserElement INTEGER DEFAULT 0, sameSite INTEGER DEFAULT 0, rawSameSite INTEGER DEFAULT 0, "
    "schemeMap INTEGER DEFAULT 0, CONSTRAINT moz_uniqueid UNIQUE (name, host, path, originAttributes))";

// An open connection to a profile's cookies.sqlite, the way Firefox holds it: in WAL mode.
class Db {
public:
    explicit Db(const fs::path& file) { EXPECT_EQ(sqlite3_open(path_to_utf8(file).c_str(), &db_), SQLITE_OK); }
    ~Db() { sqlite3_close(db_); }
    void exec(const std::string& sql) {
        char* error = nullptr;
        EXPECT_EQ(sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK) << (error ? error : "") << "\n" << sql;
        sqlite3_free(error);
    }
    void add(const std::string& host, const std::string& name, const std::string& value, long long expiry,
             const std::string& origin = "", int secure = 0, long long created = 0) {
        static long long next_created = 1;
        exec("INSERT INTO moz_cookies (originAttributes, name, value, host, path, expiry, lastAccessed, creationTime, "
             "isSecure, isHttpOnly) VALUES ('" + origin + "', '" + name + "', '" + value + "', '" + host + "', '/', " +
             std::to_string(expiry) + ", 0, " + std::to_string(created ? created : next_created++) + ", " +
             std::to_string(secure) + ", 1)");
    }

private:
    sqlite3* db_ = nullptr;
};

class FirefoxCookiesTest : public testing::Test {
protected:
    fs::path profile() const { return tmp_.path() / "profile"; }
    fs::path db_file() const { return profile() / "cookies.sqlite"; }
    std::unique_ptr<Db> make_db(int user_version) {
        fs::create_directories(profile());
        auto db = std::make_unique<Db>(db_file());
        db->exec("PRAGMA journal_mode=WAL");
        db->exec(MOZ_COOKIES);
        db->exec("PRAGMA user_version=" + std::to_string(user_version));
        return db;
    }
    FirefoxCookies read() {
        auto got = read_firefox_cookies(profile());
        if (auto* error = std::get_if<std::string>(&got)) {
            ADD_FAILURE() << *error;
            return {};
        }
        return std::get<FirefoxCookies>(std::move(got));
    }
    std::string error() {
        auto got = read_firefox_cookies(profile());
        EXPECT_TRUE(std::holds_alternative<std::string>(got));
        return std::holds_alternative<std::string>(got) ? std::get<std::string>(got) : "";
    }
    TempDir tmp_;
};

struct ExpiryCase {
    int user_version;
    long long stored;
    std::int64_t seconds;
};

class FirefoxExpiry : public FirefoxCookiesTest, public testing::WithParamInterface<ExpiryCase> {};

TEST_P(FirefoxExpiry, SecondsBeforeVersion16MillisecondsFromIt) {
    const ExpiryCase& c = GetParam();
    make_db(c.user_version)->add(".kuaishou.com", "did", "web_x", c.stored);
    const FirefoxCookies got = read();
    ASSERT_EQ(got.cookies.size(), 1u);
    EXPECT_EQ(got.cookies[0].expiry, c.seconds);
    EXPECT_EQ(got.cookies[0].domain, "kuaishou.com");
    EXPECT_FALSE(got.cookies[0].host_only);
}

INSTANTIATE_TEST_SUITE_P(Versions, FirefoxExpiry,
                         testing::Values(ExpiryCase{12, 1900000000, 1900000000}, ExpiryCase{15, 1900000000, 1900000000},
                                         ExpiryCase{16, 1900000000123, 1900000000},
                                         ExpiryCase{17, 1900000000999, 1900000000}));

TEST_F(FirefoxCookiesTest, HostsFlagsAndOrderAsStored) {
    {
        auto db = make_db(16);
        db->add("www.kuaishou.com", "late", "2", 1900000000000, "", 1, 200);
        db->add(".kuaishou.com", "early", "1", 1900000000000, "", 0, 100);
    }
    const FirefoxCookies got = read();
    ASSERT_EQ(got.cookies.size(), 2u);
    EXPECT_EQ(got.cookies[0].name, "early");  // oldest first, as a browser orders equal paths
    EXPECT_EQ(got.cookies[1].domain, "www.kuaishou.com");
    EXPECT_TRUE(got.cookies[1].host_only);
    EXPECT_TRUE(got.cookies[1].secure);
    EXPECT_EQ(got.cookies[1].value, "2");
}

TEST_F(FirefoxCookiesTest, ContainerCookiesAreLeftOut) {
    {
        auto db = make_db(16);
        db->add(".kuaishou.com", "did", "plain", 1900000000000);
        db->add(".kuaishou.com", "did", "work", 1900000000000, "^userContextId=2");
        db->add(".kuaishou.com", "did", "partitioned", 1900000000000, "^partitionKey=%28https%2Ckuaishou.com%29");
    }
    const FirefoxCookies got = read();
    ASSERT_EQ(got.cookies.size(), 1u);
    EXPECT_EQ(got.cookies[0].value, "plain");
    EXPECT_EQ(got.containers, 2);
}

TEST_F(FirefoxCookiesTest, ACookieOnlyInTheWalOfARunningFirefoxIsRead) {
    make_db(16)->add(".kuaishou.com", "old", "1", 1900000000000);  // closed: checkpointed into the file
    // A running Firefox: the database held open, its newest change only in cookies.sqlite-wal.
    Db firefox(db_file());
    firefox.exec("PRAGMA wal_autocheckpoint=0");
    firefox.add(".kuaishou.com", "fresh", "2", 1900000000000);
    fs::path wal = db_file();
    wal += "-wal";
    ASSERT_GT(fs::file_size(wal), 0u);

    const FirefoxCookies got = read();
    ASSERT_EQ(got.cookies.size(), 2u);
    EXPECT_EQ(got.cookies[1].name, "fresh");

    // The main file alone does not have it: the copy of the -wal is what carries it.
    const fs::path alone = tmp_.path() / "alone";
    fs::create_directories(alone);
    fs::copy_file(db_file(), alone / "cookies.sqlite");
    auto without_wal = read_firefox_cookies(alone);
    ASSERT_TRUE(std::holds_alternative<FirefoxCookies>(without_wal));
    EXPECT_EQ(std::get<FirefoxCookies>(without_wal).cookies.size(), 1u);
}

TEST_F(FirefoxCookiesTest, TheProfileIsLeftAsItWasAndNothingIsWrittenAnywhere) {
    make_db(16)->add(".kuaishou.com", "old", "1", 1900000000000);
    Db firefox(db_file());
    firefox.exec("PRAGMA wal_autocheckpoint=0");
    firefox.add(".kuaishou.com", "fresh", "2", 1900000000000);
    fs::path wal = db_file();
    wal += "-wal";
    const std::string db_before = tmp_.read(db_file()), wal_before = tmp_.read(wal);
    // A temporary folder of this test's own, so that other tests reading cookies at the same
    // time cannot make a copy appear or vanish in it.
    const fs::path temp = tmp_.path() / "temp";
    fs::create_directories(temp);
#ifdef _WIN32
    const ScopedEnv tmp_var("TMP", path_to_utf8(temp)), temp_var("TEMP", path_to_utf8(temp));
#else
    const ScopedEnv tmpdir("TMPDIR", path_to_utf8(temp));
#endif
    // (Compared by name: a folder's identity is not something every Windows file system gives.)
    ASSERT_EQ((fs::temp_directory_path() / "x").lexically_normal(), (temp / "x").lexically_normal());

    // Nothing is written anywhere while the files are read: not in the temporary folder, not
    // beside the profile's database.
    const auto names = [](const fs::path& dir) {
        std::vector<std::string> out;
        for (const auto& entry : fs::directory_iterator(dir)) out.push_back(path_to_utf8(entry.path().filename()));
        std::sort(out.begin(), out.end());
        return out;
    };
    const auto profile_before = names(profile());
    int reads = 0;
    auto got = read_firefox_cookies(profile(), [&] {
        ++reads;
        EXPECT_TRUE(fs::is_empty(temp));
        EXPECT_EQ(names(profile()), profile_before);
    });
    ASSERT_TRUE(std::holds_alternative<FirefoxCookies>(got));
    EXPECT_EQ(std::get<FirefoxCookies>(got).cookies.size(), 2u);
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(names(profile()), profile_before);
    EXPECT_EQ(tmp_.read(db_file()), db_before);
    EXPECT_EQ(tmp_.read(wal), wal_before);
    EXPECT_TRUE(fs::is_empty(temp));
}

TEST_F(FirefoxCookiesTest, DatabasesThatAreNotFirefoxsAreRefusedWithTheirReason) {
    EXPECT_NE(error().find("没有 Cookie 数据库"), std::string::npos);  // no cookies.sqlite at all

    fs::create_directories(profile());
    tmp_.write("profile/cookies.sqlite", std::string(8192, 'x'));
    EXPECT_NE(error().find("已损坏或不是 SQLite 数据库"), std::string::npos);

    fs::remove(db_file());
    Db(db_file()).exec("CREATE TABLE other (x)");
    EXPECT_NE(error().find("没有 moz_cookies 表"), std::string::npos);

    fs::remove(db_file());
    {
        Db newer(db_file());
        newer.exec("CREATE TABLE moz_cookies (id INTEGER PRIMARY KEY, originAttributes TEXT, name TEXT, value TEXT, "
                   "host TEXT, path TEXT, expiresAt INTEGER, creationTime INTEGER, isSecure INTEGER)");
        newer.exec("PRAGMA user_version=99");
    }
    const std::string text = error();
    EXPECT_NE(text.find("缺少所需的列"), std::string::npos) << text;
    EXPECT_NE(text.find("99"), std::string::npos) << text;
}

TEST_F(FirefoxCookiesTest, ADamagedDatabaseIsRefused) {
    {
        auto db = make_db(16);
        for (int k = 0; k < 300; ++k) db->add(".kuaishou.com", "c" + std::to_string(k), std::string(200, 'v'), 1900000000000);
    }
    // Scribble over the pages after the first: the header is fine, the tree is not.
    std::string bytes = tmp_.read(db_file());
    ASSERT_GT(bytes.size(), 16384u);
    for (std::size_t k = 4096; k < bytes.size(); ++k) bytes[k] = static_cast<char>(k * 7);
    tmp_.write("profile/cookies.sqlite", bytes);
    const std::string text = error();
    EXPECT_NE(text.find("损坏"), std::string::npos) << text;
}

// A running Firefox checkpoints between the reading of cookies.sqlite and of its -wal: the WAL
// then starts again with frames that only make sense on top of the checkpointed pages, which
// the database read a moment earlier does not have.
TEST_F(FirefoxCookiesTest, ACheckpointBetweenTheTwoReadsIsNoticedAndTheFilesAreReadAgain) {
    make_db(16)->add(".kuaishou.com", "first", "1", 1900000000000);
    Db firefox(db_file());
    firefox.exec("PRAGMA wal_autocheckpoint=0");
    // Enough rows, in the WAL only, to spread the table and its index over many pages.
    firefox.exec("BEGIN");
    for (int k = 0; k < 200; ++k) firefox.add(".kuaishou.com", "c" + std::to_string(k), std::string(300, 'v'), 1900000000000);
    firefox.exec("COMMIT");
    int reads = 0;
    const auto checkpoint_once = [&] {
        if (++reads > 1) return;
        firefox.exec("PRAGMA wal_checkpoint(TRUNCATE)");
        firefox.add(".kuaishou.com", "latest", "2", 1900000000000);
    };
    auto got = read_firefox_cookies(profile(), checkpoint_once);
    ASSERT_TRUE(std::holds_alternative<FirefoxCookies>(got)) << std::get<std::string>(got);
    EXPECT_EQ(std::get<FirefoxCookies>(got).cookies.size(), 202u);
    EXPECT_EQ(std::get<FirefoxCookies>(got).cookies.back().name, "latest");
    EXPECT_EQ(reads, 2);
}

TEST_F(FirefoxCookiesTest, ADatabaseThatKeepsChangingIsGivenUpWithItsReason) {
    auto db = make_db(16);
    db->add(".kuaishou.com", "first", "1", 1900000000000);
    int reads = 0;
    auto got = read_firefox_cookies(profile(), [&] {
        ++reads;
        db->exec("UPDATE moz_cookies SET value = 'written at read " + std::to_string(reads) + "'");
    });
    ASSERT_TRUE(std::holds_alternative<std::string>(got)) << reads << " reads";
    const std::string& text = std::get<std::string>(got);
    EXPECT_NE(text.find("一直被改写"), std::string::npos) << text;
    EXPECT_NE(text.find(path_to_utf8(db_file())), std::string::npos) << text;
    EXPECT_EQ(reads, 5);
}

TEST_F(FirefoxCookiesTest, ThePublicSuffixRowsAreLeftOutAndNamed) {
    {
        auto db = make_db(16);
        db->add(".kuaishou.com", "did", "1", 1900000000000);
        db->add(".com", "everywhere", "2", 1900000000000);
        db->add("github.io", "shared", "3", 1900000000000);
        db->add(".kuaishou.com", "bad;name", "4", 1900000000000);
    }
    const FirefoxCookies got = read();
    ASSERT_EQ(got.cookies.size(), 1u);
    EXPECT_EQ(got.cookies[0].name, "did");
    EXPECT_EQ(got.public_suffix, (std::vector<std::string>{"com", "github.io"}));
}

}  // namespace
