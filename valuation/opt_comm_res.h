// The Communication option page's template (6200) and its control ids.
#pragma once

// Names the controls that the template creates and that the page binds, shows and enables. Labels
// have ids here because most of them are hidden or greyed together with their control.
inline constexpr int kDlgOptComm = 6200;
inline constexpr int kOptCommBusyLabel = 6202;
inline constexpr int kOptCommBusy = 6203;
// The secure proxy.
inline constexpr int kOptCommProxyGroup = 30288;
inline constexpr int kOptCommAutoLabel = 6228;
inline constexpr int kOptCommAuto = 6229;
// Type, host and port are handled as a set: the page disables them while the system's proxy is
// used and refills the three fields after detection.
inline constexpr int kOptCommTypeLabel = 6204;
inline constexpr int kOptCommType = 6205;
inline constexpr int kOptCommHostLabel = 6206;
inline constexpr int kOptCommHost = 6207;
inline constexpr int kOptCommPortLabel = 6208;
inline constexpr int kOptCommPort = 6209;
inline constexpr int kOptCommSspiLabel = 6230;
inline constexpr int kOptCommSspi = 6231;
inline constexpr int kOptCommUserLabel = 6210;
inline constexpr int kOptCommUser = 6211;
inline constexpr int kOptCommPassLabel = 6212;
inline constexpr int kOptCommPass = 6213;
// The evaluation connection.
inline constexpr int kOptCommSecureLabel = 6225;
// The control's id comes before its label's here, the reverse of the neighbouring pairs, so
// neither can be derived from the other by a fixed step.
inline constexpr int kOptCommSecure = 6224;
inline constexpr int kOptCommIpv6Label = 6226;
inline constexpr int kOptCommIpv6 = 6227;
// The classic proxy.
inline constexpr int kOptCommClassicGroup = 30287;
// The classic ids from type to password each lie 10 above their secure counterparts, as 6214 does
// above 6204. The page still names each one explicitly.
inline constexpr int kOptCommClassicTypeLabel = 6214;
inline constexpr int kOptCommClassicType = 6215;
inline constexpr int kOptCommClassicHostLabel = 6216;
inline constexpr int kOptCommClassicHost = 6217;
inline constexpr int kOptCommClassicPortLabel = 6218;
inline constexpr int kOptCommClassicPort = 6219;
inline constexpr int kOptCommClassicUserLabel = 6220;
inline constexpr int kOptCommClassicUser = 6221;
inline constexpr int kOptCommClassicPassLabel = 6222;
inline constexpr int kOptCommClassicPass = 6223;

// Registers the template (again is harmless).
void OptCommRes_Register();
