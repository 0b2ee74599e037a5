/*
 * Passes only where plat::gl_available() answers true; no window is opened here.
 */
#include <plat/d3d_gl.hpp>

#include <gtest/gtest.h>

namespace {

TEST(D3DGl, ContextIsAvailableHeadless)
{
    EXPECT_TRUE(plat::gl_available());
}

} // namespace
