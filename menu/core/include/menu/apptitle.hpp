#pragma once
// The application's title: the caption of the menu's message boxes and its window. The
// translation module sets it; the application layer listens.
#include <functional>
#include <string>

namespace menu {

// The product's name: the program's window and its message boxes carry it until the texts
// give the title, so the boxes while the menu loads read as every later one.
inline constexpr const char* kProductName = "Velorne Racer";

const std::string& AppTitle();
// The title when the texts give none: the product's name and the version text.
std::string DefaultAppTitle();
void SetAppTitle(const std::string& title);
// Called with every new title (null removes the listener).
void SetAppTitleListener(std::function<void(const std::string&)> listener);

} // namespace menu
