/*
 * Holds the one constant table of batch options and the exit-code texts, and answers lookups over
 * them. batchOptions and batchExitCodes hand out spans over static arrays, so the spans and the
 * pointer findBatchOption returns stay valid for the whole program. findBatchOption scans the
 * table in order, matching the long name or, where one is set, the short name. batchSynopsis is a
 * fixed string kept beside the table.
 */
#include "cli/option_table.h"

#include <array>

namespace rz {
namespace {

using Id = BatchOptionId;
using V = OptionValue;

// batchOptions returns the entries in this order. A switch has V::None with an empty valueName and
// valueNoun; every option that takes a value names both, and valueNoun is the word used when that
// value is missing.
constexpr std::array kOptions{
    BatchOption{Id::Settings, "--settings", "", V::File, "FILE", "设置文件",
                "使用 config.dat / .sz 格式的设置文件（默认：程序文件夹中的 config.dat）",
                "settings file in config.dat / .sz format (default: config.dat of the program "
                "folder)"},
    BatchOption{Id::Output, "--output", "", V::Folder, "DIR", "文件夹", "处理后保存到该文件夹",
                "save the results in this folder"},
    BatchOption{Id::KeepStructure, "--keep-structure", "", V::None, "", "",
                "按原文件夹(子文件夹)结构保存图片",
                "keep the source folder structure below the output folder"},
    BatchOption{Id::Overwrite, "--overwrite", "", V::None, "", "", "直接覆盖原图",
                "write the results over the source pictures"},
    BatchOption{Id::Recursive, "--recursive", "", V::None, "", "",
                "同时处理文件夹中所有子文件夹里的图片", "include the pictures of all subfolders"},
    BatchOption{Id::Jobs, "--jobs", "", V::Number, "N", "数字",
                "同时处理的图片数（默认：处理器核数）",
                "pictures processed at once (default: one per processor core)"},
    BatchOption{Id::Quiet, "--quiet", "", V::None, "", "", "不显示每张图片的进度",
                "do not show the progress of every picture"},
    BatchOption{Id::Shard, "--shard", "", V::Shard, "K/N", "份号 K/N",
                "只处理 N 份中的第 K 份（1 ≤ K ≤ N）；N 份合起来与一次处理全部图片的结果完全相同",
                "process only part K of N (1 <= K <= N); the N parts together write exactly what "
                "one run would"},
    BatchOption{Id::SkipExisting, "--skip-existing", "", V::None, "", "",
                "输出文件夹中已有比原图新的处理结果时跳过该图片（用于继续中断的处理）",
                "leave a picture alone when its result in the output folder is newer than the "
                "source (resumes an interrupted run)"},
    BatchOption{Id::Report, "--report", "", V::File, "FILE", "报告文件",
                "把每张图片的结果写入该文件，每行一个 JSON 对象（source, output, status, message）",
                "write one JSON line per picture (source, output, status, message) to this file"},
    BatchOption{Id::Help, "--help", "-h", V::None, "", "", "显示本帮助", "show this help"},
};

// Three codes: 0 when every picture was written, 1 when some failed or the run was stopped, and 2
// when no processing began.
constexpr std::array kExitCodes{
    ExitCodeText{0, "全部成功", "every picture written"},
    ExitCodeText{1, "有图片处理失败", "some pictures failed or the run was stopped"},
    ExitCodeText{2, "没有开始处理", "nothing was started"},
};

}  // namespace

std::span<const BatchOption> batchOptions() {
    return kOptions;
}

// The empty check matters: without it an empty argument would equal the empty shortName of the
// first option, --settings, and be taken for it.
const BatchOption* findBatchOption(std::string_view argument) {
    for (const BatchOption& option : kOptions)
        if (argument == option.name || (!option.shortName.empty() && argument == option.shortName))
            return &option;
    return nullptr;
}

std::string_view batchSynopsis() {
    // Written by hand, not built from kOptions: it shows --output and --overwrite as alternatives,
    // ties --keep-structure and --skip-existing to --output, and leaves out --help.
    return "[--settings FILE] (--output DIR [--keep-structure] [--skip-existing] | --overwrite) "
           "[--recursive] [--jobs N] [--shard K/N] [--report FILE] [--quiet] PATH...";
}

std::span<const ExitCodeText> batchExitCodes() {
    return kExitCodes;
}

}  // namespace rz
