#pragma once
// The markers of the race timeline (ovl_timeline.hpp): the finish marker, which shows the
// checkpoint symbol or, on the last stretch of the race, the finish symbol, and the
// portraits of the cars: a composite of ovl_gen.ini holding a flag (its frame chosen by the
// car's country, cop kind or ghost group), an arrow and, for opponents and the player, the
// race position. The HUD items belong to the manager; a marker owns none of them.
#include <memory>
#include <string>

#include "game/overlay/ovl_timeline.hpp"

class CGhostCar;

class COvlFinish : public COvlTimelineObject {
public:
    // Binds "OVL_CHECKPOINT" and "OVL_FINISH".
    COvlFinish(CHudManager* manager, int finishChunk);

    float GetScreenY() override;
    float GetTrackPosition() override { return static_cast<float>(m_FinishChunk); }
    void SetScreenY(float y) override;
    void SetAlpha(int alpha) override;
    // The finish symbol once the player has finished, or on the last lap with the finish
    // less than half a lap ahead; else the checkpoint symbol. The other one is hidden.
    void SetVisible(bool visible) override;

    CHudElement* GetCheckpoint() const { return m_Checkpoint; }
    CHudElement* GetFinish() const { return m_Finish; }

private:
    int m_FinishChunk;
    CHudElement* m_Checkpoint = nullptr;
    CHudElement* m_Finish = nullptr;
};

class COvlPortrait : public COvlTimelineObject {
public:
    explicit COvlPortrait(CHudManager* manager) : COvlTimelineObject(manager) {}

    float GetScreenY() override;
    void SetScreenY(float y) override;
    void SetAlpha(int alpha) override;
    void SetVisible(bool visible) override;

    CHudComposite* GetComposite() const { return m_Composite; }
    CHudElement* GetFlag() const { return m_Portrait; }
    CHudString* GetPositionString() const { return m_PositionString; }
    // The frame of the flag's animation the flag shows (-1 before one is set).
    int GetFlagFrame() const { return m_ShownFlagFrame; }
    // The race position's figure is on the screen: the portrait and its figure shown.
    bool FigureShown() const;
    // The figure that far up (down when negative) from where the overlay file puts it, in
    // the units of the portrait's screen y; the flag stays where the car is.
    void SetFigureOffset(float dy);

protected:
    // The composite of that name, its "_FLAG" and "_ARROW" elements coloured before every
    // draw and shown.
    void BindItems(const std::string& name);
    // The flag element's 3D object shows the mesh of frame k of its animation; a frame the
    // animation does not have is an assertion naming the animation, the frame and the count.
    void SetFlagFrame(int k);
    // The string of that name, shown when the race has opponents.
    void BindPositionString(const std::string& name);

    CHudComposite* m_Composite = nullptr;
    CHudElement* m_Portrait = nullptr;
    CHudString* m_PositionString = nullptr;
    float m_FigureY = 0.0f; // the figure's place in the overlay file
    int m_ShownFlagFrame = -1;
};

class COvlRacerPortrait : public COvlPortrait {
public:
    // Opponent 0-3; its car's main object is read now.
    COvlRacerPortrait(CHudManager* manager, int racer);
    void Bind();
    // -1.0 while the opponent has no car.
    float GetTrackPosition() override;
    // The race position + 1 as the text; hidden while the opponent has no car.
    void Update(const TimelineOffset& offset) override;

private:
    int m_RacerIndex;
    int m_Object;
};

class COvlPlayerPortrait : public COvlPortrait {
public:
    explicit COvlPlayerPortrait(CHudManager* manager);
    void Bind();
    float GetTrackPosition() override;
    void Update(const TimelineOffset& offset) override;

private:
    int m_Object;
};

class COvlGhostPortrait : public COvlPortrait {
public:
    // The flag group is the ghost's car type / 4, at most 8.
    // The ghost is held weakly: the finish deletes it while the timeline still runs.
    COvlGhostPortrait(CHudManager* manager, std::weak_ptr<const CGhostCar> ghost);
    void Bind();
    // -1.0 once the ghost has stopped playing. With DebugOverlay on, logs the chunk, the
    // position's x and z and the fraction.
    float GetTrackPosition() override;
    // Half the alpha: the ghost is see-through.
    void SetAlpha(int alpha) override;
    // Hidden once the ghost has stopped playing.
    void Update(const TimelineOffset& offset) override;

private:
    std::weak_ptr<const CGhostCar> m_Ghost;
    int m_FlagFrame;
};

class COvlCopPortrait : public COvlPortrait {
public:
    // AI entry 8-26.
    COvlCopPortrait(CHudManager* manager, int entry) : COvlPortrait(manager), m_AIIndex(entry) {}
    // Marker name "OVL_COP_nn"; kind 0 local, 1 European, 2 super cop (the flag frame).
    void Bind(const std::string& name, int kind);
    // -1.0 while the entry has no car; else the chunk found from the car's chunk.
    float GetTrackPosition() override;
    // Hidden while the entry has no car.
    void Update(const TimelineOffset& offset) override;

private:
    int m_AIIndex;
};

// The track position of a main object (its chunk plus the fraction of its 3D object's
// position there); -1.0 for an object that is not in use or has no chunk or 3D object.
float object_track_position(int object);
