#pragma once
// Measures of the sample cars, in game units of the car's own axes (x right, y up,
// z forward): the body box, the wheels and where the lights, police lights and exhaust
// sit on it. The car-kit step builds the meshes and the position sections of CARS.INI
// from them, so the two always match.
namespace gen::car_kit {

inline constexpr float kBodyHalfWidth = 8.0f; // 16 wide
inline constexpr float kBodyBottomY = 0.0f;
inline constexpr float kBodyTopY = 10.0f; // 10 high
inline constexpr float kBodyFrontZ = 20.0f;
inline constexpr float kBodyRearZ = -20.0f; // 40 long

inline constexpr float kWheelRadius = 3.3f; // as the dynamics records' wheel radius
inline constexpr float kWheelWidth = 2.0f;
inline constexpr float kWheelX = 8.0f; // the wheel's centre on the body's side
inline constexpr float kWheelY = 0.0f; // at the body's bottom edge
inline constexpr float kFrontWheelZ = 13.0f;
inline constexpr float kRearWheelZ = -13.0f;

inline constexpr float kLightX = 5.5f; // on the front and rear faces
inline constexpr float kLightY = 6.0f;
inline constexpr float kCopLightX = 3.2f; // on the roof
inline constexpr float kCopLightZ = -2.8f;
inline constexpr float kExhaustX = 4.0f; // on the rear face
inline constexpr float kExhaustY = 1.0f;

} // namespace gen::car_kit
