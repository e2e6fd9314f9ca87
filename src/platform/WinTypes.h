#pragma once
// The handful of Windows-style scalar types, constants and the font record that
// the program's settings, colours and message boxes are expressed in. They live
// in zelvo::platform and are also made visible globally, because the program's
// own code uses them by their plain names (DWORD, IDOK, RGB, ...).
#include <cstdint>

namespace zelvo::platform {

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using LONG = std::int32_t;
using UINT = unsigned int;
// A colour as 0x00BBGGRR.
using COLORREF = std::uint32_t;

constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) | (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) { return static_cast<BYTE>(c & 0xFFu); }
constexpr BYTE GetGValue(COLORREF c) { return static_cast<BYTE>((c >> 8) & 0xFFu); }
constexpr BYTE GetBValue(COLORREF c) { return static_cast<BYTE>((c >> 16) & 0xFFu); }

// Message-box button sets (low nibble).
inline constexpr unsigned MB_OK = 0x0u;
inline constexpr unsigned MB_OKCANCEL = 0x1u;
inline constexpr unsigned MB_ABORTRETRYIGNORE = 0x2u;
inline constexpr unsigned MB_YESNOCANCEL = 0x3u;
inline constexpr unsigned MB_YESNO = 0x4u;
inline constexpr unsigned MB_RETRYCANCEL = 0x5u;
inline constexpr unsigned MB_TYPEMASK = 0xFu;
// Icons.
inline constexpr unsigned MB_ICONERROR = 0x10u;
inline constexpr unsigned MB_ICONHAND = MB_ICONERROR;
inline constexpr unsigned MB_ICONSTOP = MB_ICONERROR;
inline constexpr unsigned MB_ICONQUESTION = 0x20u;
inline constexpr unsigned MB_ICONWARNING = 0x30u;
inline constexpr unsigned MB_ICONEXCLAMATION = MB_ICONWARNING;
inline constexpr unsigned MB_ICONINFORMATION = 0x40u;
inline constexpr unsigned MB_ICONASTERISK = MB_ICONINFORMATION;
inline constexpr unsigned MB_ICONMASK = 0xF0u;
// Default button.
inline constexpr unsigned MB_DEFBUTTON1 = 0x000u;
inline constexpr unsigned MB_DEFBUTTON2 = 0x100u;
inline constexpr unsigned MB_DEFBUTTON3 = 0x200u;
inline constexpr unsigned MB_DEFMASK = 0xF00u;
// Modality and placement (accepted, the box is always modal to the application).
inline constexpr unsigned MB_APPLMODAL = 0x0000u;
inline constexpr unsigned MB_SYSTEMMODAL = 0x1000u;
inline constexpr unsigned MB_TASKMODAL = 0x2000u;
inline constexpr unsigned MB_SETFOREGROUND = 0x10000u;
inline constexpr unsigned MB_TOPMOST = 0x40000u;

// Results of message boxes and modal dialogs.
inline constexpr int IDOK = 1;
inline constexpr int IDCANCEL = 2;
inline constexpr int IDABORT = 3;
inline constexpr int IDRETRY = 4;
inline constexpr int IDIGNORE = 5;
inline constexpr int IDYES = 6;
inline constexpr int IDNO = 7;

// Settings value types, numbered as the stored type codes of the settings store.
inline constexpr DWORD REG_NONE = 0;
inline constexpr DWORD REG_SZ = 1;
inline constexpr DWORD REG_EXPAND_SZ = 2;
inline constexpr DWORD REG_BINARY = 3;
inline constexpr DWORD REG_DWORD = 4;
inline constexpr DWORD REG_MULTI_SZ = 7;
inline constexpr DWORD REG_QWORD = 11;

inline constexpr int LF_FACESIZE = 32;

// A logical font description: the fields a font is stored and rebuilt from.
// lfFaceName holds UTF-8 bytes and always a terminating zero.
struct LogFont {
    LONG lfHeight = 0;
    LONG lfWidth = 0;
    LONG lfEscapement = 0;
    LONG lfOrientation = 0;
    LONG lfWeight = 0;
    BYTE lfItalic = 0;
    BYTE lfUnderline = 0;
    BYTE lfStrikeOut = 0;
    BYTE lfCharSet = 0;
    BYTE lfOutPrecision = 0;
    BYTE lfClipPrecision = 0;
    BYTE lfQuality = 0;
    BYTE lfPitchAndFamily = 0;
    char lfFaceName[LF_FACESIZE] = {};
};
using LOGFONT = LogFont;

// Common values of the LogFont fields.
inline constexpr LONG FW_NORMAL = 400;
inline constexpr LONG FW_BOLD = 700;
inline constexpr BYTE ANSI_CHARSET = 0;
inline constexpr BYTE DEFAULT_CHARSET = 1;
inline constexpr BYTE OUT_DEFAULT_PRECIS = 0;
inline constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
inline constexpr BYTE DEFAULT_QUALITY = 0;
inline constexpr BYTE DEFAULT_PITCH = 0;
inline constexpr BYTE FF_DONTCARE = 0x00;
inline constexpr BYTE FF_SWISS = 0x20;
inline constexpr BYTE VARIABLE_PITCH = 2;

} // namespace zelvo::platform

using zelvo::platform::BYTE;
using zelvo::platform::COLORREF;
using zelvo::platform::DWORD;
using zelvo::platform::LOGFONT;
using zelvo::platform::LogFont;
using zelvo::platform::LONG;
using zelvo::platform::UINT;
using zelvo::platform::WORD;
using zelvo::platform::GetBValue;
using zelvo::platform::GetGValue;
using zelvo::platform::GetRValue;
using zelvo::platform::RGB;
using zelvo::platform::MB_ABORTRETRYIGNORE;
using zelvo::platform::MB_APPLMODAL;
using zelvo::platform::MB_DEFBUTTON1;
using zelvo::platform::MB_DEFBUTTON2;
using zelvo::platform::MB_DEFBUTTON3;
using zelvo::platform::MB_ICONASTERISK;
using zelvo::platform::MB_ICONERROR;
using zelvo::platform::MB_ICONEXCLAMATION;
using zelvo::platform::MB_ICONHAND;
using zelvo::platform::MB_ICONINFORMATION;
using zelvo::platform::MB_ICONQUESTION;
using zelvo::platform::MB_ICONSTOP;
using zelvo::platform::MB_ICONWARNING;
using zelvo::platform::MB_OK;
using zelvo::platform::MB_OKCANCEL;
using zelvo::platform::MB_RETRYCANCEL;
using zelvo::platform::MB_SETFOREGROUND;
using zelvo::platform::MB_SYSTEMMODAL;
using zelvo::platform::MB_TASKMODAL;
using zelvo::platform::MB_TOPMOST;
using zelvo::platform::MB_YESNO;
using zelvo::platform::MB_YESNOCANCEL;
using zelvo::platform::IDABORT;
using zelvo::platform::IDCANCEL;
using zelvo::platform::IDIGNORE;
using zelvo::platform::IDNO;
using zelvo::platform::IDOK;
using zelvo::platform::IDRETRY;
using zelvo::platform::IDYES;
using zelvo::platform::REG_BINARY;
using zelvo::platform::REG_DWORD;
using zelvo::platform::REG_EXPAND_SZ;
using zelvo::platform::REG_MULTI_SZ;
using zelvo::platform::REG_NONE;
using zelvo::platform::REG_QWORD;
using zelvo::platform::REG_SZ;
using zelvo::platform::LF_FACESIZE;
using zelvo::platform::FW_BOLD;
using zelvo::platform::FW_NORMAL;
using zelvo::platform::ANSI_CHARSET;
using zelvo::platform::DEFAULT_CHARSET;
using zelvo::platform::OUT_DEFAULT_PRECIS;
using zelvo::platform::CLIP_DEFAULT_PRECIS;
using zelvo::platform::DEFAULT_QUALITY;
using zelvo::platform::DEFAULT_PITCH;
using zelvo::platform::FF_DONTCARE;
using zelvo::platform::FF_SWISS;
using zelvo::platform::VARIABLE_PITCH;
