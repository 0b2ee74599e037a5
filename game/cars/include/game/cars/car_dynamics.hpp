#pragma once
// The per-car dynamics step: once a frame it turns a car's CCarControls into wheel
// friction, gearbox, steering, down force, velocity clip and drive split on the car's
// physics vehicle. Also the force model of cars without a vehicle, the damping of an
// object's motion values and the turbo-boost flag.
#include <cstdint>

#include "plat/d3dtypes.hpp"

class CCarControls;

// The calls the dynamics step makes on one car's vehicle and main object in a frame.
// Wheels 0, 1 front, 2, 3 rear.
class DynamicsVehicle {
public:
    virtual ~DynamicsVehicle() = default;

    // The main object's forward speed (velocity z in the car's axes, m/s) and inverse mass.
    virtual float ForwardSpeed() const = 0;
    virtual float InverseMass() const = 0;
    // A wheel's linear velocity and its axle direction, both in the car's axes.
    virtual D3DVECTOR WheelVelocity(int wheel) const = 0;
    virtual D3DVECTOR WheelAxle(int wheel) const = 0;
    // The grip curves copied into the vehicle: front ParA, ParB, ParC, ParD, factor, then
    // the rear's.
    virtual float TyreValue(int index) const = 0;
    // A wheel's contacts now, its contact flag and the normal of its last contact.
    virtual int WheelContactCount(int wheel) const = 0;
    virtual bool WheelInContact(int wheel) const = 0;
    virtual D3DVECTOR WheelContactNormal(int wheel) const = 0;
    // The vehicle's per-wheel skid flags (read by the skid marks).
    virtual void SetWheelSkidFlag(int wheel, std::uint8_t flag) = 0;
    // Writes the friction of this wheel's own material and refreshes the wheel.
    virtual void SetWheelFriction(int wheel, double friction) = 0;
    // Multiplies the body's velocity x and z (world axes) by the factor; y is kept.
    virtual void ScaleHorizontalVelocity(double factor) = 0;
    virtual void UpdateGearbox(float gas, float brake, bool handbrake, bool turbo) = 0;
    virtual void SetCarSystemInput(float steering) = 0;
    // A force straight down on the body, for the coming frame.
    virtual void ApplyDownForce(float force) = 0;
    virtual void ClipTranslation() = 0;
    virtual void SetFrontDriveShare(float share) = 0;
    // A wheel's spin about its axle (rad/s, rolling forward positive) and its reset.
    virtual double WheelSpin(int wheel) const = 0;
    virtual void SetWheelSpin(int wheel, double spin) = 0;
    virtual int WheelsOnGround() const = 0;
    // The maximum speed (km/h) the vehicle accepted.
    virtual float AcceptedMaxSpeed() const = 0;
    // The main object's constant force (car axes, game handedness).
    virtual void SetConstantForce(const D3DVECTOR& force) = 0;
};

// One car as the step sees it: its main object, its vehicle (null: none) and whether it
// is the player's car.
struct DynamicsCar {
    int object = -1;
    DynamicsVehicle* vehicle = nullptr;
    bool player = false;
};

// The step of one car (by main object: its physics object as the vehicle, the player's
// car when it is the engine's player object): full gas on a turbo request, the tweak keys (tweak mode only: F
// dumps the textures, Ctrl+Space+C opens the tweak main menu) and the controller.
void update_car_dynamics(int object, CCarControls& controls);
void update_car_dynamics(const DynamicsCar& car, CCarControls& controls);
// Holds a standing car where it stands: slower than `at_rest` (metres a second, over the
// road) its body is put to rest, again whenever something woke it, and its speed as the
// others read it goes to 0 with it (a body at rest is not read again). Locked rear wheels
// alone let a car creep down a slope, and a car behind followed the last speed read into it.
// True when the car is held so. A car that runs into it wakes it.
bool hold_standing_car(int object, float at_rest);
// The controller alone on a car's physics: no turbo and none of the tweak keys, which
// belong to a car a person drives (a computer racer held on its grid slot before the start).
void run_car_controller(int object, CCarControls& controls);
// The controller: grip, friction, walls, gearbox, steering, down force, clip, drive
// split, wheel-spin reset, airborne time and the turbo push. No vehicle fails the engine's
// assertion "vehicle != 0"; controls without a dynamics type are fatal.
void run_dynamics_controller(const DynamicsCar& car, CCarControls& controls);

// The slip angle of a wheel (radians): atan(v_x / c) with c the speed along its rolling
// direction; 0 when |c| is below 0.01.
float get_wheel_slip_angle(const DynamicsVehicle& vehicle, int wheel);
// The grip of the axle of the wheel at a slip angle.
float compute_wheel_grip(const DynamicsVehicle& vehicle, float slip_angle, int wheel);
// The body's down force at forward speed v with `airborne` wheels off the ground.
void apply_car_down_force(DynamicsVehicle& vehicle, int dynamics_type, int level, float v, int airborne);
// The front drive share at forward speed v, stored in the record and given to the vehicle.
void update_front_drive_share(DynamicsVehicle& vehicle, int dynamics_type, int level, float v);

// A car with a plain physics object in place of a vehicle (traffic).
class SimpleCarBody {
public:
    virtual ~SimpleCarBody() = default;
    // The y component of the car's up axis (its 3D object's).
    virtual float UpY() const = 0;
    virtual float InverseMass() const = 0;
    // Velocity x (lateral) and z (forward) in the car's axes.
    virtual float LateralSpeed() const = 0;
    virtual float ForwardSpeed() const = 0;
    // Corner n of the bounding box of the car's mesh, in the car's axes.
    virtual D3DVECTOR BoxCorner(int n) const = 0;
    // Turns a vector of the car's axes into world axes.
    virtual D3DVECTOR ToWorld(const D3DVECTOR& v) const = 0;
    virtual void SetConstantForce(const D3DVECTOR& force) = 0;
    // An impulse (world axes, kg x game units/s) at a point of the car (car axes, from its
    // origin).
    virtual void ApplyImpulse(const D3DVECTOR& impulse, const D3DVECTOR& point) = 0;
    // The turn rate about the car's up axis, rad/s, positive turning to the right.
    virtual void SetYawRate(float rate) = 0;
    // The velocity of its mass centre, world axes (metres per second).
    virtual D3DVECTOR Velocity() const = 0;
    // Whether the body lies on a surface under it (the road, the land, another car).
    virtual bool RestsOnSurface() const = 0;
};

// control: steer (4096 a turn, positive to the right), gas, brake. The body slides on the
// road without friction of its own: the model gives it its grip. A car not upright (on its
// side or roof) takes no drive and has no grip: lying on a surface it scrapes over it,
// slowed as a body of friction kScrapeFriction (it would otherwise slide on for good). The side grip cancels the
// lateral speed; the car turns about its up axis as a car whose front wheels stand at the steering angle (at most 0.6
// rad) with a wheelbase of 1.5 x the box's length (a car steering at a point some 18 m ahead then runs along the circle
// through it). By main object: its physics object, its inverse mass and the box of its current mesh.
void apply_simple_car_forces(int object, const float control[3]);
void apply_simple_car_forces(SimpleCarBody& car, const float control[3]);
inline constexpr float kScrapeFriction = 0.6f;
// The same with the forward pushes given per unit of mass: gas_push while control[1] is
// above 0, backwards brake_push while control[2] is (the plain car: 1.2 and 0.4).
void apply_simple_car_forces(SimpleCarBody& car, const float control[3], float gas_push, float brake_push);

// value := value - frame time x value x 10 for the object's stored velocity x and z
// (object axes) and its yaw rate (the angular speed's y).
void damp_object_motion(int object);
void damp_object_motion(float motion[3], float frame_time);
