#pragma once
// Command ids of the main window. Toolbar buttons, menu entries and keyboard
// shortcuts all arrive as one of these, so each operation has one entry point.

namespace rz::cmd {

// Toolbar
inline constexpr int AddPictures = 35100;
inline constexpr int AddFolder = 35101;
inline constexpr int RemovePictures = 35102;
inline constexpr int RotateLeft = 35103;
inline constexpr int RotateRight = 35104;
inline constexpr int FlipHorizontal = 35105;
inline constexpr int FlipVertical = 35106;
inline constexpr int Preview = 35107;
inline constexpr int StartRun = 35108;
inline constexpr int DesktopShortcut = 35109;
inline constexpr int PngTool = 35110;
inline constexpr int JoinTool = 35111;
inline constexpr int SliceTool = 35112;
inline constexpr int CropTool = 35113;
inline constexpr int ConvertTool = 35114;
inline constexpr int ProductSite = 35115;
inline constexpr int About = 35116;
inline constexpr int UserGuide = 35117;
inline constexpr int SettingsMenu = 35118;

// Picture-list context menu
inline constexpr int ListAddPictures = 35200;
inline constexpr int ListAddFolder = 35201;
inline constexpr int ListRemoveSelected = 35202;
inline constexpr int ListRemoveAll = 35203;
inline constexpr int ToggleThumbnails = 35204;
inline constexpr int ViewOriginal = 35206;

// Small menus of the settings panel
inline constexpr int UnitPixels = 35207;
inline constexpr int UnitPercent = 35208;
inline constexpr int CompressByQuality = 35209;
inline constexpr int CompressBySize = 35210;
inline constexpr int AngleFirst = 35211;  // "  0" .. "315": AngleFirst + k for k * 45 degrees
inline constexpr int AngleLast = 35218;

// Settings profiles
inline constexpr int SaveProfile = 35300;
inline constexpr int LoadDefaultProfile = 35301;
inline constexpr int LoadProfile = 35302;
inline constexpr int RecentProfileFirst = 35303;
inline constexpr int RecentProfileLast = 35312;

// Preferences
inline constexpr int RecordSaveToPath = 35500;
inline constexpr int ParseFileFormat = 35502;
inline constexpr int SaveModeDialog = 35503;
inline constexpr int HistoryDialog = 35504;
inline constexpr int FontMapDialog = 35505;
inline constexpr int CmykProfileFirst = 35506;  // 35506..35512, the order of the profile list
inline constexpr int CmykProfileLast = 35512;

}  // namespace rz::cmd
