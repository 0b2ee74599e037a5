#pragma once
// What the HUD library needs of the program that uses it: the animation system whose
// animations and textures elements and fonts name, and the graphics option that makes new
// 3D objects of the HUD draw with alpha blending. The game sets both before it loads its
// overlays; tests and tools set their own.
class c_animsys;

void HudSetAnimSystem(c_animsys* system);
// The animation system set; fatal when none is.
c_animsys& HudAnimSystem();

void HudSetAlphaBlendingOption(bool on);
bool HudAlphaBlendingOption();
