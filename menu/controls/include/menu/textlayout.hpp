#pragma once
// Where a control's text stands vertically in its rectangle.
namespace menu {

enum TTextLayout { tlTop, tlCenter, tlBottom };

} // namespace menu
