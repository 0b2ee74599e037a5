#pragma once
// The menu's enumerations whose value names also name them in INI files.
namespace menu {

enum TRaceType : int { QR_TRACK, QR_DUEL, QR_TIMETRIAL, QR_SUDDENDEATH, QR_NORMAL, QR_CHASE };
enum TCarType : int { CT_STANDARD, CT_ATV, CT_SPORT, CT_DOWNLOADED };
enum TClubs : int { CB_USA, CB_JAPAN, CB_RUSSIA, CB_GERMANY, CB_ENGLAND, CB_FRANCE, CB_ITALY, CB_HOLLAND };

} // namespace menu
