# fish completion for kuaishou-dl, installed to share/fish/vendor_completions.d/.
#
# A new option gets one line below: -r when it takes a value (with -F when the value is a
# file, -f otherwise). tests/package/test_manual_and_completion.py checks that every
# option --help lists is here.

complete -c kuaishou-dl -f
complete -c kuaishou-dl -s u -l user-id -r -f -d '快手用户ID（若不指定则启动图形界面）'
complete -c kuaishou-dl -s p -l max-pages -r -f -d '最大下载页数（默认0=全部）'
complete -c kuaishou-dl -s n -l no-gui -d '纯命令行运行，不启动图形界面'
complete -c kuaishou-dl -s a -l add-path -d '自动将程序目录添加到系统PATH'
complete -c kuaishou-dl -s j -l jobs -r -f -d '同时下载的视频数（1-8）'
complete -c kuaishou-dl -l retries -r -f -d '可恢复的失败最多重试次数（0-100）'
complete -c kuaishou-dl -l cookies -r -F -d '从 cookies.txt 文件读取 Cookie'
complete -c kuaishou-dl -l cookies-from-browser -r -f -a firefox -d '从 Firefox 配置文件读取 Cookie'
complete -c kuaishou-dl -l all -d '逐个爬取关注列表 follow.txt 中的全部用户'
complete -c kuaishou-dl -l follow-file -r -F -d '改用指定的关注列表文件（隐含 --all）'
complete -c kuaishou-dl -l check -d '只检查登录：每个用户请求一次第 1 页'
complete -c kuaishou-dl -l sync -d '同步模式：跳过已下载的视频，整页均已下载时提前结束'
complete -c kuaishou-dl -l minimized -d '窗口模式：启动时隐藏到通知区域'
complete -c kuaishou-dl -l metadata -r -f -a 'info_json cover nfo info_json,cover,nfo' -d '在视频旁另存的文件（以逗号分隔）'
complete -c kuaishou-dl -s V -l version -d '显示版本及所用库的版本并退出'
complete -c kuaishou-dl -s h -l help -d '显示帮助信息并退出'
