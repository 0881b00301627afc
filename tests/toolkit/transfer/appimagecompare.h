// Test helper: two image records agree on every field their header text carries.
#pragma once

#include "appimage.h"

#include <cstring>

#include <gtest/gtest.h>

// Compares two records field by field with expectations that do not stop the test, so one run
// reports each field that differs. The identification is compared as raw bytes because it may hold
// any value. The image bytes and the stored header text are left out.
inline void ExpectSameHeaderFields(const CAppImage& back, const CAppImage& image)
{
    EXPECT_EQ(back.m_kind, image.m_kind);
    EXPECT_EQ(back.m_formatVersion, image.m_formatVersion);
    EXPECT_EQ(back.m_model, image.m_model);
    EXPECT_EQ(std::memcmp(back.m_ident, image.m_ident, IMAGE_IDENT_SIZE), 0);
    EXPECT_EQ(back.m_osBuild, image.m_osBuild);
    EXPECT_EQ(back.m_imageSize, image.m_imageSize);
    EXPECT_EQ(back.m_lowAddress, image.m_lowAddress);
    EXPECT_EQ(back.m_highAddress, image.m_highAddress);
    EXPECT_EQ(back.m_entry, image.m_entry);
    EXPECT_EQ(back.m_textSize, image.m_textSize);
    EXPECT_EQ(back.m_dataSize, image.m_dataSize);
    EXPECT_EQ(back.m_bssSize, image.m_bssSize);
    EXPECT_EQ(back.m_textAddress, image.m_textAddress);
    EXPECT_EQ(back.m_bssEnd, image.m_bssEnd);
    EXPECT_EQ(back.m_checksum, image.m_checksum);
}
