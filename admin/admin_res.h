// The administrator's resources: the main dialog (template 102), the installation dialog
// (template 131), the application, group and user dialogs, the program icon (image 100) and the
// logo (image 132).
#pragma once

#include <QPixmap>
#include <QSize>

inline constexpr int kDlgAdminMain = 102;
inline constexpr int kAdminLogo = 1090;
inline constexpr int kAdminVersion = 1020;
inline constexpr int kAdminDate = 1022;
inline constexpr int kAdminEditInstallation = 1017;
inline constexpr int kAdminEditApplication = 1051;
inline constexpr int kAdminEditGroups = 1019;
inline constexpr int kAdminEditUsers = 1018;
inline constexpr int kAdminExit = 1038;

inline constexpr int kDlgAdminInstallation = 131;
inline constexpr int kInstName = 1013;
inline constexpr int kInstAdmin = 1014;
inline constexpr int kInstContact = 1015;
inline constexpr int kInstDataPath = 1091;

inline constexpr int kDlgAdminApplication = 143;
inline constexpr int kApplProgram = 1061;
inline constexpr int kApplEdit = 1060;

inline constexpr int kDlgAdminGroups = 133;
inline constexpr int kGroupList = 1023;
inline constexpr int kGroupAdd = 1026;
inline constexpr int kGroupDelete = 1025;
inline constexpr int kGroupEdit = 1024;

inline constexpr int kDlgAdminGroupAdd = 141;
inline constexpr int kGroupAddId = 1053;
inline constexpr int kGroupAddName = 1054;

inline constexpr int kDlgAdminGroupEdit = 134;
inline constexpr int kGroupEditName = 1049;
inline constexpr int kGroupEditProgram = 1052;
inline constexpr int kGroupEditOptions = 1032;

inline constexpr int kDlgAdminUsers = 130;
inline constexpr int kUserList = 1004;
inline constexpr int kUserAdd = 1005;
inline constexpr int kUserDelete = 1006;
inline constexpr int kUserEdit = 1007;

inline constexpr int kDlgAdminUserAdd = 142;
inline constexpr int kUserAddLogin = 1056;
inline constexpr int kUserAddName = 1057;
inline constexpr int kUserAddPass = 1058;
inline constexpr int kUserAddGroup = 1059;

inline constexpr int kDlgAdminUserEdit = 129;
inline constexpr int kUserEditName = 1009;
inline constexpr int kUserEditPass = 1012;
inline constexpr int kUserEditGroup = 1016;
inline constexpr int kUserEditProgram = 1055;
inline constexpr int kUserEditOptions = 1034;

inline constexpr int kAdminIconImage = 100;
inline constexpr int kAdminLogoImage = 132;

// Registers the templates and images; again is harmless.
void AdminRes_Register();

// The logo drawn to fit the size, on a transparent background.
QPixmap AdminRes_Logo(QSize size);
