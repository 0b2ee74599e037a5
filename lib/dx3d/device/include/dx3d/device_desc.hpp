#pragma once
// Device description, device enumeration.
#include <plat/d3d.hpp>

#include "dx3d/c_str.hpp"
#include "dx3d_core/t_array.hpp"

class c_d3d_device_desc {
public:
    void set(const plat::D3DDEVICEDESC& hw, const plat::D3DDEVICEDESC& sw);
    bool is_hardware() const { return hw.flags != 0; }
    int min_texture_width() const;
    int min_texture_height() const;
    int max_texture_width() const;
    int max_texture_height() const;
    int texture_video_memory() const;
    int clipping() const;
    int render_depth(int depth) const;
    void dump() const;

    plat::D3DDEVICEDESC hw{}, sw{};
    int valid = 0;

private:
    const plat::D3DDEVICEDESC& in_use() const;
    void require_valid() const;
};

class c_d3d_drv_info {
public:
    c_d3d_device_desc desc;
    plat::D3DGuid guid;
    c_str name;
    c_str description;
};

class c_d3d_drv_list {
public:
    c_d3d_drv_list();
    // Lists every device of the interface object into m_d3d_drv_info (n entries) and
    // dumps each to the log.
    void enumerate(plat::Direct3D& d3d, int n);
    T_ARRAY<c_d3d_drv_info> m_d3d_drv_info;
};
