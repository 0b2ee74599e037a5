#pragma once
// The damage a car shows: its body steps through damaged frames (5, 6, ...) of its
// animation, its loose car objects (bumpers, bonnets, armour plates: small main objects of
// their own) shift into a damaged pose, break off and fall, or vanish, and come back on
// repair, and its window and lights are hidden at two levels of damage points. The
// descriptions are the lines of DAMAGE.INI [Damageable Cars], [Damageable Car Objects]
// and [Upgradeable Car Objects].
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plat/d3dtypes.hpp"

inline constexpr int kDamageNever = 1101;   // a per-car level that is never passed
inline constexpr int MAX_GROUPS = 10;       // damage groups 0 .. 9
inline constexpr int kFirstDamageFrame = 5; // the body frame shown from the start
inline constexpr std::uint32_t kDetachDelayMs = 4000;
inline constexpr int kWindowSubObject = 8;
inline constexpr int kFirstLightSubObject = 4;

class CCarObjectHandler;

// A car object: intact (0), damaged (1) or detached (2).
class CDamageableCarObject {
public:
    virtual ~CDamageableCarObject() = default;

    virtual void OnRestored(int carObject, bool damaged);
    virtual void OnDamaged(int carObject);
    virtual void OnDetached(int carObject);
    virtual bool ReadExtraTokens(int line, const std::vector<std::string>& tokens, int first);
    virtual bool CanBeShown() const { return true; }
    virtual std::string GetSection() const { return "Damageable Car Objects"; }
    virtual std::string GetDefaultLine() const { return "---,---,0,0,0,0,0,0,0,0,0,0,0,0"; }
    virtual int GetNrExtraTokens() const { return 0; }
    virtual bool MatchesName(const std::string& body, const std::vector<std::string>& tokens) const;
    virtual bool BelongsToFrame(int frame) const { return frame == m_Frame; }
    virtual bool IsEnabled() const { return true; }
    virtual bool CountsForFrameChange() const { return true; }
    virtual bool HasUpgradeLevel(int) const { return false; }
    virtual std::unique_ptr<CDamageableCarObject> Clone() const
    {
        return std::make_unique<CDamageableCarObject>(*this);
    }
    virtual void LeaveGroup() { m_Group = -1; }
    bool CanChangeState() const { return m_NeverChanges == 0; }

    // Reads line `line` of the section through a settings object of "Car Damage Settings"
    // and parses it for the body of `frame`; false when it does not parse or match.
    bool Parse(int line, int frame, const std::string& body);
    bool ParseTokens(int line, const std::vector<std::string>& tokens, int frame, const std::string& body);
    // The object's own main object (none without a mesh), attached to the car.
    void CreateObject(int carObject);
    void MakeDamaged(int carObject);
    void Detach(int carObject);
    void Restore(int carObject, bool damaged);

    int GetDamageStateChange() const { return m_DamageStateChange; }
    int GetDetachedStateChange() const { return m_DetachedStateChange; }
    int GetGroup() const { return m_Group; }

    int m_Frame = 0;
    int m_Object = -1;
    int m_DamageStateChange = 0;
    int m_DetachedStateChange = 0;
    int m_Group = -1;
    int m_State = 0;
    std::uint32_t m_DamagedSince = 0;
    int m_Model = -1;
    D3DVECTOR m_Position;
    D3DVECTOR m_DamagedPosition;
    D3DVECTOR m_DamagedRotation; // angle units
    std::uint8_t m_Vanishes = 0;
    std::uint8_t m_NeverChanges = 0;
    int m_CarIndex = -1;
    CCarObjectHandler* m_Handler = nullptr;

private:
    void PlaceRelative(bool damaged);
};

// An armour part: shown only from its upgrade level on; breaking it lowers the level.
class CUpgradeableCarObject : public CDamageableCarObject {
public:
    void OnRestored(int carObject, bool damaged) override;
    void OnDamaged(int carObject) override;
    void OnDetached(int carObject) override;
    bool ReadExtraTokens(int line, const std::vector<std::string>& tokens, int first) override;
    bool CanBeShown() const override { return IsEnabled(); }
    std::string GetSection() const override { return "Upgradeable Car Objects"; }
    std::string GetDefaultLine() const override { return "---,---,0,0,0,0,0,0,0,0,0,0,0,0,0,0"; }
    int GetNrExtraTokens() const override { return 1; }
    bool MatchesName(const std::string& body, const std::vector<std::string>& tokens) const override;
    bool BelongsToFrame(int) const override { return true; }
    bool IsEnabled() const override;
    bool CountsForFrameChange() const override { return false; }
    bool HasUpgradeLevel(int level) const override { return level == m_RequiredLevel; }
    std::unique_ptr<CDamageableCarObject> Clone() const override
    {
        return std::make_unique<CUpgradeableCarObject>(*this);
    }
    void LeaveGroup() override {}

    int m_RequiredLevel = 0;
};

// The car objects of one car.
class CCarObjectHandler {
public:
    virtual ~CCarObjectHandler();

    void SetCar(int carObject, int car3dObject);
    bool Load(const std::string& body, int damageIndex);
    bool LoadForMesh(const std::string& name, int frame, int count, CDamageableCarObject* prototype, int damageIndex);
    void ApplyDamagePoints(int points);
    void Repair(int points);
    void ShowCurrentParts();
    void HideNextParts();
    void SetPartsActive(int flag);
    CDamageableCarObject& GetCarObject(int index);
    int GetCarObjectCount() const { return static_cast<int>(m_CarObject.size()); }
    void UpdatePart(int index, int points);
    void UpdateGroups(int points);
    // Frees the car objects' main objects and forgets them (a new race; tests).
    void Clear();

    int GetCurrentFrame() const { return m_CurrentFrame; }
    int GetCar() const { return m_Car; }
    int GetWindowDamageLevel() const { return m_WindowDamageLevel; }
    int GetLightsDamageLevel() const { return m_LightsDamageLevel; }

private:
    void CheckCar() const;
    // One frame's repair; true when the body stepped back a frame.
    bool RepairFrame(int points);
    int FrameCount() const;
    void ShowFrame(int frame);
    void ShowSubObjects(int first, int last, bool drawn);

    int m_CurrentFrame = kFirstDamageFrame;
    std::vector<std::unique_ptr<CDamageableCarObject>> m_CarObject;
    int m_Car = -1;
    int m_Car3d = 0;
    int m_WindowDamageLevel = kDamageNever;
    int m_LightsDamageLevel = kDamageNever;
};

// The per-frame handler of a car object's main object: a detached one fades out, an
// attached one fades in and follows the car.
int car_object_handler(int index);

// The damage index (line of [Damage Models]) -> car index (first CARS.INI car naming that
// model), filled on first use and forgotten when a race reads its damage settings.
void reset_car_object_index_mapping();
