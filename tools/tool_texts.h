/*
 * Message and format strings shared by the batch tools. Those with placeholders go through
 * formatText, as tool_output.cpp does with the write-failure texts.
 */
#pragma once
// Texts every batch tool shows the same way.

namespace rz {

inline constexpr const char* kNoPicturesFoundText = "没有找到需要处理的图片";
// Takes the folder path for %s and an error code for %d.
inline constexpr const char* kCreateFolderFailedText =
    "任务中止！\n\n创建文件夹 %s 失败，错误码：%d";
inline constexpr const char* kCreateSubfolderFailedText =
    "任务中止！\n\n创建子文件夹 %s 失败，错误码：%d";
// Log entry with the picture's path after a \r\n line break.
inline constexpr const char* kReadFailedLog = "图片读取失败:\r\n%s";
inline constexpr const char* kPng8WriteFailedText =
    "保存图片时发生错误，请检查硬盘空间是否用完。\n\n目标文件名：\n%s";
// The first %s is the library's or system's reason and the second is the target path, in that
// order.
inline constexpr const char* kLibraryWriteFailedText =
    "MagickWriteImage() 发生错误：\n\n%s\n\n目标文件名：%s\n\n请检查内存或硬盘空间是否用完。";
inline constexpr const char* kStartThreadFailedText = "启动线程失败";
inline constexpr const char* kCloseWhileRunningText =
    "当前正在处理图片，关闭窗口将中断当前的图片处理。\n\n确定要关闭窗口吗？";
inline constexpr const char* kRunStoppedText = "任务已中止";
inline constexpr const char* kOneFolderDropText = "一次只支持拖入一个文件夹";
inline constexpr const char* kToolDoneQuestion = "图片处理已完成，是否查看处理后的图片？";

// Source folder checks at a start.
inline constexpr const char* kSourceEmptyTitle = "请选择【源图片文件夹】";
inline constexpr const char* kSourceEmptyText = "源图片文件夹不能为空";
inline constexpr const char* kSourceMissingTitle = "请重新选择";
inline constexpr const char* kSourceMissingText = "选择的【源图片文件夹】不存在";

}  // namespace rz
