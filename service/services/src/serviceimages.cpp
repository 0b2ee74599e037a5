// The services' pictures as text art (see dsk::ArtColour for the letters); the large ones
// are the small ones at twice the size.
#include "service/serviceimages.hpp"

#include <string>
#include <vector>

#include "desktop/buttonkinds.hpp"
#include "desktop/quorobj.hpp"

namespace svc {
namespace {

// Holds the pictures as rows of letters and turns one into a bitmap on request. Each picture is
// sixteen strings of sixteen characters, one string per pixel row, and is drawn here at the small
// size only. ServicePicture picks an entry by its position in the table, so the order of the
// entries gives the image indexes their meaning: inserting or moving one changes the picture
// behind every index after it. New art therefore belongs at the end, together with a higher
// kServicePictureCount. The table is constant, so calls share no changing state.
const std::vector<std::string> kPictures[kServicePictureCount] = {
    // 0 problem solver: a life buoy
    {
        "................",
        ".....kkkkkk.....",
        "...kkwwrrwwkk...",
        "..kwwwrrrrwwwk..",
        ".krwwkkkkkkwwrk.",
        ".krrk......krrk.",
        "kwrk........krwk",
        "kwwk........kwwk",
        "kwwk........kwwk",
        "kwrk........krwk",
        ".krrk......krrk.",
        ".krwwkkkkkkwwrk.",
        "..kwwwrrrrwwwk..",
        "...kkwwrrwwkk...",
        ".....kkkkkk.....",
        "................",
    },
    // 1 the maker online: a globe
    {
        "................",
        ".....kkkkkk.....",
        "...kkbbNNbbkk...",
        "..kbbNNNNbbbbk..",
        ".kbbNNNNNbbNNbk.",
        ".kbbbNNNbbNNNbk.",
        "kbbbbbNbbbNNNbbk",
        "kbbbbbbbbbbNbbbk",
        "kbNNbbbbbbbbbbbk",
        "kbNNNNbbbbbbNbbk",
        ".kbNNNNbbbbNNbk.",
        ".kbbNNNbbbNNNbk.",
        "..kbbNNbbbbNbk..",
        "...kkbbbbbbkk...",
        ".....kkkkkk.....",
        "................",
    },
    // 2 online service centre: a globe with a question mark
    {
        "................",
        ".....kkkkkk.....",
        "...kkbbbbbbkk...",
        "..kbbbwwwwbbbk..",
        ".kbbbwwkkwwbbbk.",
        ".kbbbkkbbwwbbbk.",
        "kbbbbbbbbwwbbbbk",
        "kbbbbbbbwwbbbbbk",
        "kbbbbbbwwbbbbbbk",
        "kbbbbbbwwbbbbbbk",
        ".kbbbbbbbbbbbbk.",
        ".kbbbbbwwbbbbbk.",
        "..kbbbbwwbbbbk..",
        "...kkbbbbbbkk...",
        ".....kkkkkk.....",
        "................",
    },
    // 3 online shop: a cart
    {
        "................",
        "kkk.............",
        "..k.............",
        "..kkkkkkkkkkkkk.",
        "..kyyyyyyyyyyyk.",
        "...kyyyyyyyyyk..",
        "...kyyyyyyyyyk..",
        "....kyyyyyyyk...",
        "....kkkkkkkkk...",
        "....k...........",
        "....kkkkkkkkkk..",
        "................",
        ".....kk....kk...",
        "....kggk..kggk..",
        ".....kk....kk...",
        "................",
    },
    // 4 update: an arrow down onto a disk
    {
        "................",
        "......kkkk......",
        "......kNNk......",
        "......kNNk......",
        "......kNNk......",
        "...kkkkNNkkkk...",
        "....kNNNNNNk....",
        ".....kNNNNk.....",
        "......kNNk......",
        ".kkkkkkkkkkkkkk.",
        ".kBBBwwwwwwBBBk.",
        ".kBBBwwwwwwBBBk.",
        ".kBBBBBBBBBBBBk.",
        ".kBBBgggggBBBBk.",
        ".kkkkkkkkkkkkkk.",
        "................",
    },
    // 5 address change: an envelope
    {
        "................",
        "................",
        "................",
        ".kkkkkkkkkkkkkk.",
        ".kkwwwwwwwwwwkk.",
        ".kwkwwwwwwwwkwk.",
        ".kwwkwwwwwwkwwk.",
        ".kwwwkwwwwkwwwk.",
        ".kwwwwkkkkwwwwk.",
        ".kwwwkwwwwkwwwk.",
        ".kwwkwwwwwwkwwk.",
        ".kwkwwwwwwwwkwk.",
        ".kkkkkkkkkkkkkk.",
        "................",
        "................",
        "................",
    },
    // 6 e-news: a newspaper
    {
        "................",
        "..kkkkkkkkkkkk..",
        "..kwwwwwwwwwwk..",
        "..kwkkkkkkkkwk..",
        "..kwwwwwwwwwwk..",
        "..kwrrrwkkkkwk..",
        "..kwrrrwwwwwwk..",
        "..kwrrrwkkkkwk..",
        "..kwwwwwwwwwwk..",
        "..kwkkkkkkkkwk..",
        "..kwwwwwwwwwwk..",
        "..kwkkkkkkkkwk..",
        "..kwwwwwwwwwwk..",
        "..kwkkkkkwwwwk..",
        "..kkkkkkkkkkkk..",
        "................",
    },
    // 7 help file: a book with a question mark
    {
        "................",
        "...kkkkkkkkkkk..",
        "..kBBBBBBBBBBk..",
        "..kBBBwwwwBBBk..",
        "..kBBwwBBwwBBk..",
        "..kBBBBBBwwBBk..",
        "..kBBBBBwwBBBk..",
        "..kBBBBwwBBBBk..",
        "..kBBBBwwBBBBk..",
        "..kBBBBBBBBBBk..",
        "..kBBBBwwBBBBk..",
        "..kBBBBwwBBBBk..",
        "..kBBBBBBBBBBk..",
        "..kwwwwwwwwwwk..",
        "..kkkkkkkkkkkk..",
        "................",
    },
    // 8 readme: a page of text
    {
        "................",
        "..kkkkkkkkk.....",
        "..kwwwwwwwkk....",
        "..kwwwwwwwkwk...",
        "..kwkkkkwwkkkk..",
        "..kwwwwwwwwwwk..",
        "..kwkkkkkkkkwk..",
        "..kwwwwwwwwwwk..",
        "..kwkkkkkkkkwk..",
        "..kwwwwwwwwwwk..",
        "..kwkkkkkkkkwk..",
        "..kwwwwwwwwwwk..",
        "..kwkkkkkwwwwk..",
        "..kwwwwwwwwwwk..",
        "..kkkkkkkkkkkk..",
        "................",
    },
    // 9 uninstall: a box with a red cross
    {
        "................",
        "................",
        ".kkkkkkkkkkkkk..",
        ".kYYYYYYYYYYYk..",
        ".kkkkkkkkkkkkk..",
        ".kYYYYYYYYYYYk..",
        ".kYrrYYYYYrrYk..",
        ".kYYrrYYYrrYYk..",
        ".kYYYrrYrrYYYk..",
        ".kYYYYrrrYYYYk..",
        ".kYYYrrYrrYYYk..",
        ".kYYrrYYYrrYYk..",
        ".kYrrYYYYYrrYk..",
        ".kYYYYYYYYYYYk..",
        ".kkkkkkkkkkkkk..",
        "................",
    },
    // 10 help-desk report: a form with a red check mark
    {
        "................",
        "..kkkkkkkkkkkk..",
        "..kwwwwwwwwwwk..",
        "..kwkkkkkkkwwk..",
        "..kwwwwwwwwwwk..",
        "..kwkkwkkkkkwk..",
        "..kwkkwwwwwwwk..",
        "..kwwwwwwwwwrk..",
        "..kwkkwkkkwrrk..",
        "..kwkkwwwwrrwk..",
        "..kwwwwrwrrwwk..",
        "..kwkkwrrrwwwk..",
        "..kwkkwwrwwwwk..",
        "..kwwwwwwwwwwk..",
        "..kkkkkkkkkkkk..",
        "................",
    },
};

} // namespace

// Asks for the bitmap again on each call and keeps nothing here. Valid indexes run from 0 up to
// but not including kServicePictureCount. For example, index 5 with large false gives the envelope
// at 16 by 16 pixels, and with large true the same envelope at 32 by 32.
dsk::TBitmap ServicePicture(std::uint8_t imageIndex, bool large)
{
    // The check has to stand before the table is read, because the array access itself tests
    // nothing and an index equal to kServicePictureCount would read past the last entry. No lower
    // bound is needed, as the type is unsigned. to_string takes the eight-bit value as an int, so
    // the message shows 200 as digits and not as a single character.
    dsk::Assert(imageIndex < kServicePictureCount, "ServicePicture: no picture " + std::to_string(imageIndex));
    // The second argument is the scale: with 2 each letter covers a block of two by two pixels, so
    // the large form adds size but no detail. Raising kServicePictureCount without adding art
    // still compiles, since an array may have fewer initialisers than elements, and the extra
    // entry would arrive here as an empty vector.
    return dsk::ArtBitmap(kPictures[imageIndex], large ? 2 : 1);
}

} // namespace svc
