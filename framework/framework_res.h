// The framework's own resources: the templates of the busy window (20000), the message box
// (20200), the pick list (20800), the browser (21000) and the calculator (24464), and the
// warning-sign images of tabs and lists (25010 at 16 pixels on light grey for few colours;
// 25011-25014 at 16, 24, 32 and 48 pixels, and 25015-25018 the same for the other look).
#pragma once

// Registers them; call once at start (again is harmless).
void FrameworkRes_Register();

inline constexpr int kDlgBusy = 20000;
inline constexpr int kBusyText = 20001;
inline constexpr int kBusyBar = 20002;

inline constexpr int kDlgInteraction = 20200;
inline constexpr int kInteractionIcon = 20201;
inline constexpr int kInteractionText = 20202;
inline constexpr int kInteractionCheck = 20203;
inline constexpr int kInteractionButton3 = 20205;

inline constexpr int kDlgCalculator = 24464;
inline constexpr int kCalcExpression = 90001;
inline constexpr int kCalcValue = 90002;

inline constexpr int kDlgSelect = 20800;
inline constexpr int kSelectList = 20801;
inline constexpr int kSelectInstructions = 20802;
inline constexpr int kDlgBrowser = 21000;
inline constexpr int kBrowserLoading = 21001;
inline constexpr int kBrowserHtml = 21002;
inline constexpr int kBrowserNoShow = 21003;
