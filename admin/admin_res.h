// The administrator's resources: the main dialog (template 102), the installation dialog
// (template 131), the program icon (image 100) and the logo (image 132).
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

inline constexpr int kAdminIconImage = 100;
inline constexpr int kAdminLogoImage = 132;

// Registers the templates and images; again is harmless.
void AdminRes_Register();

// The logo drawn to fit the size, on a transparent background.
QPixmap AdminRes_Logo(QSize size);
