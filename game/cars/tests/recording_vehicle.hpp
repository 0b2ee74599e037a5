/*
 * Plays the vehicle for tests of the dynamics step, so they need no physics. A test fills in the
 * report fields, runs the step and then reads what the step asked for. Most requests leave both
 * their values and a short word in one shared log, which gives the order across different calls.
 * Requests don't feed back into the reports: scaling the velocity, for instance, leaves speed as
 * the test set it.
 */
#pragma once
// A recording stand-in of the calls the dynamics step makes on a car's vehicle.
#include <string>
#include <utility>
#include <vector>

#include "game/cars/car_dynamics.hpp"

namespace dynamics_test {

// What a vehicle reports and what the step asked of it.
class RecordingVehicle : public DynamicsVehicle {
public:
    // Reports
    float speed = 0.0f;
    float inverse_mass = 1.0f / 1000.0f;
    D3DVECTOR wheel_velocity[4]{};
    D3DVECTOR wheel_axle[4]{{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    float tyre[10]{};
    int contacts[4]{1, 1, 1, 1};
    D3DVECTOR normal[4]{{0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}};
    double spin[4]{};
    int on_ground = 4;
    float max_speed = 180.0f;

    // Calls
    std::vector<std::string> log;
    // The negative start values mark wheels the step hasn't touched, which a friction of 0 would
    // not show.
    double friction[4]{-1, -1, -1, -1};
    // The flag arrives as an unsigned byte, so a stored one can't be mistaken for the -1. Setting
    // it adds nothing to the log.
    int skid[4]{-1, -1, -1, -1};
    std::vector<double> scales;
    float gas = -1, brake = -1;
    bool handbrake = false, turbo = false;
    float steering = -99.0f;
    std::vector<float> down_forces;
    int clips = 0;
    std::vector<float> shares;
    std::vector<std::pair<int, double>> spin_sets;
    std::vector<D3DVECTOR> forces;

    // A constant grip: the curve's constant term, factor 1.
    void grip(float front, float rear)
    {
        // Clears both curves first, so no term from an earlier setting is left. The front values
        // sit at 3 and 4, the rear ones five places on: grip(1.2f, 0.9f) gives tyre[3] = 1.2 and
        // tyre[8] = 0.9.
        for (float& t : tyre)
            t = 0.0f;
        tyre[3] = front;
        tyre[4] = 1.0f;
        tyre[8] = rear;
        tyre[9] = 1.0f;
    }

    float ForwardSpeed() const override { return speed; }
    float InverseMass() const override { return inverse_mass; }
    D3DVECTOR WheelVelocity(int w) const override { return wheel_velocity[w]; }
    D3DVECTOR WheelAxle(int w) const override { return wheel_axle[w]; }
    float TyreValue(int i) const override { return tyre[i]; }
    int WheelContactCount(int w) const override { return contacts[w]; }
    // Derived from the contact count, so the two answers can't disagree; contacts[w] = 0 lifts the
    // wheel in both.
    bool WheelInContact(int w) const override { return contacts[w] > 0; }
    D3DVECTOR WheelContactNormal(int w) const override { return normal[w]; }
    void SetWheelSkidFlag(int w, std::uint8_t flag) override { skid[w] = flag; }
    void SetWheelFriction(int w, double f) override
    {
        friction[w] = f;
        log.push_back("friction " + std::to_string(w));
    }
    void ScaleHorizontalVelocity(double f) override
    {
        scales.push_back(f);
        log.push_back("scale");
    }
    void UpdateGearbox(float g, float b, bool h, bool t) override
    {
        gas = g;
        brake = b;
        handbrake = h;
        turbo = t;
        log.push_back("gearbox");
    }
    void SetCarSystemInput(float s) override
    {
        steering = s;
        log.push_back("steer");
    }
    void ApplyDownForce(float f) override
    {
        down_forces.push_back(f);
        log.push_back("down force");
    }
    void ClipTranslation() override
    {
        ++clips;
        log.push_back("clip");
    }
    void SetFrontDriveShare(float s) override
    {
        shares.push_back(s);
        log.push_back("share");
    }
    double WheelSpin(int w) const override { return spin[w]; }
    void SetWheelSpin(int w, double s) override
    {
        // Kept apart from spin, so WheelSpin goes on returning the test's value even after the
        // step has set another.
        spin_sets.push_back({w, s});
        log.push_back("spin " + std::to_string(w));
    }
    // A number of its own, not counted from contacts: a test that lifts a wheel has to lower this
    // as well if the two should agree.
    int WheelsOnGround() const override { return on_ground; }
    float AcceptedMaxSpeed() const override { return max_speed; }
    void SetConstantForce(const D3DVECTOR& f) override
    {
        forces.push_back(f);
        log.push_back("force");
    }
};

} // namespace dynamics_test
