#pragma once
// The application's title: the caption of the menu's message boxes and its window. The
// translation module sets it; the application layer listens.
#include <functional>
#include <string>

namespace menu {

const std::string& AppTitle();
// The title before the texts give one (and when they give none): the product's name and
// the version text. Message boxes shown before the title is set carry it.
std::string DefaultAppTitle();
void SetAppTitle(const std::string& title);
// Called with every new title (null removes the listener).
void SetAppTitleListener(std::function<void(const std::string&)> listener);

} // namespace menu
