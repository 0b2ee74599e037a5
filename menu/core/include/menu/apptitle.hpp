#pragma once
// The application's title: the caption of the menu's message boxes and its window. The
// translation module sets it; the application layer listens.
#include <functional>
#include <string>

namespace menu {

const std::string& AppTitle();
void SetAppTitle(const std::string& title);
// Called with every new title (null removes the listener).
void SetAppTitleListener(std::function<void(const std::string&)> listener);

} // namespace menu
