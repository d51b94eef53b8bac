"""Feed pages in the character set their Content-Type declares: converted to UTF-8 before
they are read, or one page-failure line that says why they cannot be."""
import json
import os
import unittest

from fake_service import FakeService, video_bytes
from harness import ProgramTest, config_text
from test_crawl import item, page

DONE = "[DONE] 爬取完成！累计完整下载视频 %d 个，保存路径：videos/3x9k"


class DeclaredCharset(ProgramTest):
    def setUp(self):
        super().setUp()
        self.svc = FakeService()
        self.addCleanup(self.svc.close)
        self.write_config(config_text(self.svc.url("/feed")))
        self.data = video_bytes(2000, seed=3)
        self.url = self.svc.add_video("v.mp4", self.data)

    def crawl_page(self, body, content_type):
        self.svc.feed = [(200, body, [("Content-Type", content_type)])]
        self.svc.feed_index = 0
        run = self.crawl()
        msgs = run.messages()
        self.assertEqual(msgs[3], "===== 第 1 页请求 ===== pcursor=", msgs)
        return msgs[4:]

    def test_pages_in_other_sets_are_read_as_their_text(self):
        chinese, traditional, japanese = "春天的视频 第一集", "春天的視頻 第一集", "はるの動画"
        cases = [
            ("GBK", "application/json; charset=GBK", chinese, "gbk"),
            ("GB18030 in lower case", "application/json;charset=gb18030", chinese, "gb18030"),
            ("Big5 in quotes", 'application/json; charset="Big5"', traditional, "big5"),
            ("UTF-16 with a byte-order mark", "application/json; charset=UTF-16", chinese, "utf-16"),
            ("UTF-16 without a mark, little endian", "application/json; charset=utf-16", chinese, "utf-16-le"),
            ("UTF-16BE", "text/plain; charset=UTF-16BE", chinese, "utf-16-be"),
            ("Shift_JIS", "application/json; charset=Shift_JIS", japanese, "shift_jis"),
        ]
        for what, content_type, caption, encoding in cases:
            with self.subTest(what):
                body = json.dumps(page([item(caption, "7", [self.url])]), ensure_ascii=False).encode(encoding)
                name = caption + "_7.mp4"
                lines = self.crawl_page(body, content_type)
                self.assertEqual(lines, ["[DOWN] 开始下载：" + name, "[OK] 下载完成：videos/3x9k/" + name,
                                         "[INFO] 无下一页游标，爬取结束", "", DONE % 1])
                with open(os.path.join(self.save_dir(), name), "rb") as f:
                    self.assertEqual(f.read(), self.data)
                os.remove(os.path.join(self.save_dir(), name))

    def test_unusual_response_is_shown_as_decoded_text(self):
        body = '{"result": 0, "error_msg": "请先登录"}'.encode("gbk")
        self.assertEqual(self.crawl_page(body, "application/json; charset=gbk"),
                         ['[ERR] 接口返回异常：{"result":0,"error_msg":"请先登录"}', "", DONE % 0])

    def test_pages_that_cannot_be_decoded_fail_the_page(self):
        good = '{"result": 1, "feeds": [], "x": "中文"}'.encode("gbk")
        cases = [
            # 0x81 followed by a space is no GBK character; it sits at byte 31 (counted from 1).
            ("invalid GBK", "application/json; charset=GBK", good[:30] + b"\x81 " + good[30:],
             "响应不是有效的gbk文本：第 31 字节无法解码"),
            ("GBK cut off in a character", "application/json; charset=gbk", good + b"\xC4",
             "响应不是有效的gbk文本：第 %d 字节无法解码" % (len(good) + 1)),
            ("UTF-16 with an odd byte", "application/json; charset=utf-16", '{"result": 1}'.encode("utf-16") + b"}",
             "响应不是有效的utf-16文本：第 29 字节无法解码"),
            ("unknown name", "application/json; charset=X-Not-A-Charset", b'{"result": 1, "feeds": []}',
             "不支持的字符集：x-not-a-charset"),
            ("a converter flag instead of a name", "application/json; charset=gbk//IGNORE", b'{"result": 1, "feeds": []}',
             "不支持的字符集：gbk//ignore"),
        ]
        for what, content_type, body, reason in cases:
            with self.subTest(what):
                self.assertEqual(self.crawl_page(body, content_type),
                                 ["[ERR] 第 1 页请求失败：" + reason, "", DONE % 0])


if __name__ == "__main__":
    unittest.main()
