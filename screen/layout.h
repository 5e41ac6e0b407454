#pragma once
// Where the main screen's fields stand and in which colours they are drawn:
// every part of the program that writes the screen takes them from here.

#include <string_view>

#include "screen/app_state.h"

namespace korvin {

// Blanks over a whole row, and over the entry field (row 20, columns 41 to 65).
inline constexpr std::string_view kRowBlank =
    "                                                                                ";
inline constexpr std::string_view kEntryFieldBlank = "                         ";
inline constexpr int kEntryRow = 20;
inline constexpr int kEntryCol = 41;

// The PC palette numbers that the colour presentation uses.
inline constexpr int kBlack = 0;
inline constexpr int kBlue = 1;
inline constexpr int kGreen = 2;
inline constexpr int kCyan = 3;
inline constexpr int kLightGrey = 7;
inline constexpr int kDarkGrey = 8;
inline constexpr int kLightGreen = 10;
inline constexpr int kLightRed = 12;
inline constexpr int kYellow = 14;
inline constexpr int kWhite = 15;

// The colour presentation: every text on kBackground inside a kBorder border.
inline constexpr int kBackground = kBlue;
inline constexpr int kBorder = kDarkGrey;
inline constexpr int kFrameColor = kGreen;      // frames, rules, the entry prompt
inline constexpr int kTitleColor = kCyan;       // the title and the key line
inline constexpr int kValueColor = kYellow;     // labels and value fields
inline constexpr int kEntryColor = kWhite;      // the line the user types
inline constexpr int kWaitColor = kLightGreen;  // "Wait" and the help pages
inline constexpr int kErrorColor = kLightRed;   // the error mark
// The monochrome presentation: light grey on black, black border.
inline constexpr int kMonochromeColor = kLightGrey;

inline bool colour_presentation() { return app.color_mode == 1; }
// Sets fg on the background and border of the colour presentation; in
// monochrome presentation nothing is set.
void set_presentation_color(int fg);

// A value field: `blank` written from blank_col clears it, then the value is
// written from value_col through its mask.
struct ValueField {
  const char* name;
  int row;
  int blank_col;
  std::string_view blank;
  int value_col;
  std::string_view mask;
  float AppState::*value;
};

inline constexpr std::string_view kValueBlank = "           ";
inline constexpr std::string_view kResidualBlank = "      ";
inline constexpr std::string_view kCdMask = "##.#####";
inline constexpr std::string_view kResidualMask = "###.##";

inline constexpr ValueField kCdScreenFields[] = {
    {"API 1990 Cd", 7, 35, kValueBlank, 36, kCdMask, &AppState::cd_api1990},
    {"API 1985 Cd", 8, 35, kValueBlank, 36, kCdMask, &AppState::cd_api1985},
    {"ASME 1984 Cd", 9, 35, kValueBlank, 36, kCdMask, &AppState::cd_asme1984},
};
inline constexpr ValueField kResidualScreenFields[] = {
    {"API 1990 residual", 7, 49, kResidualBlank, 49, kResidualMask, &AppState::residual_api1990},
    {"API 1985 residual", 8, 49, kResidualBlank, 49, kResidualMask, &AppState::residual_api1985},
    {"ASME 1984 residual", 9, 49, kResidualBlank, 49, kResidualMask, &AppState::residual_asme1984},
};
inline constexpr ValueField kBetaScreenField = {"beta",         12, 55, kValueBlank, 56, "##.####",
                                                &AppState::beta};
inline constexpr ValueField kDiameterScreenField = {
    "diameter", 14, 55, kValueBlank, 55, "###.####", &AppState::diameter};
inline constexpr ValueField kReynoldsScreenField = {
    "Reynolds number", 16, 55, kValueBlank, 56, "##.##^^^^", &AppState::reynolds};
inline constexpr ValueField kMeasuredCdScreenField = {
    "measured Cd", 18, 55, kValueBlank, 56, kCdMask, &AppState::measured_cd};

}  // namespace korvin
