#include "cli/command_line.h"

#include <charconv>

namespace rz {

std::string batchUsageText() {
    return "用法: rorazere-batch [--settings 设置文件] (--output 文件夹 [--keep-structure] | "
           "--overwrite) [--recursive] [--jobs N] [--quiet] 图片或文件夹...\n"
           "  --settings FILE    使用 config.dat / .sz 格式的设置文件（默认：程序文件夹中的 "
           "config.dat）\n"
           "  --output DIR       处理后保存到该文件夹\n"
           "  --keep-structure   按原文件夹(子文件夹)结构保存图片\n"
           "  --overwrite        直接覆盖原图\n"
           "  --recursive        同时处理文件夹中所有子文件夹里的图片\n"
           "  --jobs N           同时处理的图片数（默认：处理器核数）\n"
           "  --quiet            不显示每张图片的进度\n"
           "退出码: 0 全部成功, 1 有图片处理失败, 2 没有开始处理\n";
}

ParsedCommandLine parseBatchCommandLine(const std::vector<std::string>& args) {
    ParsedCommandLine result;
    BatchCommand cmd;
    bool outputGiven = false;
    auto fail = [&](std::string text) {
        result.error = std::move(text);
        return result;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size())
                return false;
            out = args[++i];
            return true;
        };
        if (a == "--help" || a == "-h") {
            result.helpRequested = true;
            return result;
        } else if (a == "--settings") {
            if (!value(cmd.settingsFile))
                return fail("--settings 后缺少设置文件");
        } else if (a == "--output") {
            if (!value(cmd.outputFolder) || cmd.outputFolder.empty())
                return fail("--output 后缺少文件夹");
            outputGiven = true;
        } else if (a == "--keep-structure") {
            cmd.keepStructure = true;
        } else if (a == "--overwrite") {
            cmd.overwrite = true;
        } else if (a == "--recursive") {
            cmd.recursive = true;
        } else if (a == "--quiet") {
            cmd.quiet = true;
        } else if (a == "--jobs") {
            std::string n;
            if (!value(n))
                return fail("--jobs 后缺少数字");
            int jobs = 0;
            auto [end, ec] = std::from_chars(n.data(), n.data() + n.size(), jobs);
            if (ec != std::errc() || end != n.data() + n.size() || jobs < 1 || jobs > 256)
                return fail("--jobs 需要 1 到 256 之间的数字: " + n);
            cmd.jobs = jobs;
        } else if (a == "--") {
            for (++i; i < args.size(); ++i)
                cmd.paths.push_back(args[i]);
        } else if (a.size() > 1 && a[0] == '-') {
            return fail("未知的选项: " + a);
        } else {
            cmd.paths.push_back(a);
        }
    }
    if (outputGiven == cmd.overwrite)
        return fail("请在 --output 和 --overwrite 中选择一种保存方式");
    if (cmd.keepStructure && !outputGiven)
        return fail("--keep-structure 只能与 --output 一起使用");
    if (cmd.paths.empty())
        return fail("请指定要处理的图片或文件夹");
    result.command = std::move(cmd);
    return result;
}

}  // namespace rz
