"""A link where a user id goes, through the real executable: a share link is followed through
its redirects to the profile address it leads to (which is never requested), and a link that
leads to no profile stops that creator with one line."""
import json
import unittest

from fake_service import FakeService
from harness import ProgramTest, config_text


class LinkTest(ProgramTest):
    def setUp(self):
        super().setUp()
        self.svc = FakeService()
        self.addCleanup(self.svc.close)
        self.write_config(config_text(self.svc.url("/feed")))

    def feed_users(self):
        return [json.loads(r["body"])["user_id"] for r in self.svc.requests_for("POST")]

    def test_a_share_link_redirecting_twice_crawls_the_creator_it_names(self):
        link = self.svc.url("/share/2/3x9k")
        run = self.crawl("看看这个作品 %s 复制打开" % link)
        self.assertEqual(run.returncode, 0, run.stderr)
        messages = run.messages()
        self.assertEqual(messages[0], "[INFO] 链接对应的用户ID：3x9k", messages)
        self.assertEqual(messages[1], "配置加载成功")
        self.assertEqual([r["path"] for r in self.svc.requests_for("GET")], ["/share/2/3x9k", "/share/1/3x9k"])
        self.assertEqual(self.feed_users(), ["3x9k"])
        for request in self.svc.requests_for("GET"):
            self.assertIn(("User-Agent", "TestAgent/1.0"), request["headers"])

    def test_a_profile_address_needs_no_request(self):
        run = self.crawl("HTTPS://live.kuaishou.com/profile/3x9k/?source=x#top")
        self.assertEqual(run.returncode, 0, run.stderr)
        self.assertEqual(run.messages()[0], "[INFO] 链接对应的用户ID：3x9k")
        self.assertEqual(self.svc.requests_for("GET"), [])
        self.assertEqual(self.feed_users(), ["3x9k"])

    def test_a_link_without_a_profile_stops_with_its_line_and_status_4(self):
        for path in ("/redirect/1/nowhere", "/share/20/3x9k"):
            with self.subTest(path):
                self.svc.requests.clear()
                link = self.svc.url(path)
                run = self.crawl(link)
                self.assertEqual(run.returncode, 4, run.stderr)
                self.assertEqual(run.messages(), ["[ERR] 链接中没有找到用户ID：%s" % link])
                self.assertEqual(self.feed_users(), [])
                self.assertEqual(len(self.svc.requests_for("GET")), 2 if path.startswith("/redirect") else 11)

    def test_a_link_in_the_follow_list_is_followed_at_every_run_and_stays_there(self):
        import os
        follow = os.path.join(self.program_dir, "follow.txt")
        text = "%s 某人\n%s\n" % (self.svc.url("/share/1/3x9k"), self.svc.url("/redirect/1/nowhere"))
        with open(follow, "w", encoding="utf-8") as f:
            f.write(text)
        for _ in range(2):
            self.svc.requests.clear()
            run = self.run_program("--all")
            self.assertEqual(run.returncode, 4, run.stderr)
            messages = run.messages()
            self.assertIn("[INFO] 链接对应的用户ID：3x9k", messages)
            self.assertIn("[ERR] 链接中没有找到用户ID：%s" % self.svc.url("/redirect/1/nowhere"), messages)
            self.assertEqual(self.feed_users(), ["3x9k"])
        with open(follow, encoding="utf-8") as f:
            self.assertEqual(f.read(), text)

    def test_another_scheme_is_refused_without_a_request(self):
        run = self.crawl("javascript:alert(1)")
        self.assertEqual(run.returncode, 4, run.stderr)
        self.assertEqual(run.messages(), ["[ERR] 链接中没有找到用户ID：javascript:alert(1)"])
        self.assertEqual(self.svc.requests, [])


if __name__ == "__main__":
    unittest.main()
