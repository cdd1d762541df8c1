// The file type codes of the dialogs and the settings file: each is the control id of the radio
// button that stands for the type in the dialog templates, stored in the settings as it is.
#pragma once

#include <cstdint>

namespace qzk {

constexpr int16_t kTypeBmp = 701;         // ".&BMP"  Windows BMP image, ".bmp"
constexpr int16_t kTypeTif = 702;         // ".T&IF"  TIFF image, ".tif"
constexpr int16_t kTypeTga = 703;         // ".T&GA"  Targa image, ".tga"
constexpr int16_t kTypePcd = 704;         // ".P&CD"  Photo CD image, ".pcd"
constexpr int16_t kTypeJpg = 705;         // ".&JPG"  JPEG (JFIF) file, ".jpg"
constexpr int16_t kTypeJpegDib = 706;     // ".BM&P"  JPEG DIB (a JPEG stream in a DIB file), ".bmp"
constexpr int16_t kResolutionHigh = 731;  // ".&HI"   compression resolution choices
constexpr int16_t kResolutionMedium = 732;  // ".&MED"
constexpr int16_t kResolutionLow = 733;     // ".&LOW"

}  // namespace qzk
