"""Window mode where no window can be opened: the program explains itself on standard error
and ends with status 1, without a crash or a core dump."""
import os
import sys
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
import harness  # noqa: E402

ADVICE = "提示：没有图形界面时，请改用命令行模式运行：--no-gui -u 用户ID\n"


class NoDisplayTest(harness.ProgramTest):

    def check_no_window(self, run, reason):
        self.assertEqual(run.returncode, 1, "status %r, stderr: %s" % (run.returncode, run.stderr))
        self.assertEqual(run.stderr, "[ERR] 无法启动图形界面：" + reason + "\n" + ADVICE)
        self.assertNotIn("[DONE]", run.stdout)

    def test_no_display_in_the_environment(self):
        env = self.env()
        env.pop("QT_QPA_PLATFORM", None)
        for args in [(), ("-u", "3x9k"), ("-u", "", "-n")]:
            with self.subTest(args=args):
                run = self.run_program(*args, env=env)
                self.check_no_window(run, "未找到可用的显示环境（DISPLAY 和 WAYLAND_DISPLAY 均未设置）")

    def test_display_that_cannot_be_reached(self):
        # Qt's platform plugin gives up with a fatal message; that becomes the same clean exit.
        cases = {
            "X server that is not there": {"DISPLAY": ":97531", "QT_QPA_PLATFORM": "xcb"},
            "platform plugin that does not exist": {"QT_QPA_PLATFORM": "no-such-platform"},
        }
        for name, extra in cases.items():
            with self.subTest(name):
                run = self.run_program(env=self.env(**extra))
                self.check_no_window(run, "图形界面平台插件无法启动（无法连接到显示环境或缺少插件）")


if __name__ == "__main__":
    unittest.main()
