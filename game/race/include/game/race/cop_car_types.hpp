#pragma once
// The stage's police car models, from section [Cops] of the stage's own INI file.
#include <string>

// Track-object types of the police cars.
inline constexpr int TOB_LOCAL_COP_CAR = 9;
inline constexpr int TOB_SUPER_COP_CAR = 28;
inline constexpr int TOB_EURO_COP_CAR = 36;

// For types 9 ("LocalCopCar", default "Police_Dutch"), 36 ("EuroCopCar",
// "Police_Europol") and 28 ("SuperCopCar", "Police_SuperCop") sets name to the stage's
// model and returns true; any other type returns false and leaves name alone.
bool init_cop_car_types(int type, std::string& name);
