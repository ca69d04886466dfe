#include <gtest/gtest.h>

#include "gridora/play/play3_scene.h"

namespace gridora {
namespace {

// Board points to cells: cells of 155 from an inset of 9, truncated toward zero, so the narrow
// margin left of and below the grid still belongs to the first column and row.
TEST(Play3BoardTest, TouchPointsMapToCells) {
    struct Case {
        float x, y;
        bool valid;
        int row, column;
    };
    const Case cases[] = {
        {86, 86, true, 0, 0},     {241, 86, true, 0, 1},   {396, 396, true, 2, 2},
        {9, 9, true, 0, 0},       {5, 5, true, 0, 0},      {163.9F, 9, true, 0, 0},
        {164, 9, true, 0, 1},     {474, 200, false, 0, 0}, {200, 474, false, 0, 0},
        {-200, 100, false, 0, 0},
    };
    for (const Case& c : cases) {
        int row = -1;
        int column = -1;
        EXPECT_EQ(Play3Scene::cellAt(engine2d::Vec2(c.x, c.y), row, column), c.valid)
            << c.x << "," << c.y;
        if (c.valid) {
            EXPECT_EQ(row, c.row) << c.x << "," << c.y;
            EXPECT_EQ(column, c.column) << c.x << "," << c.y;
            // Every cell's centre maps back to the cell.
            int back = -1;
            int backColumn = -1;
            ASSERT_TRUE(Play3Scene::cellAt(Play3Scene::cellCentre(row, column), back, backColumn));
            EXPECT_EQ(back, row);
            EXPECT_EQ(backColumn, column);
        }
    }
}

}  // namespace
}  // namespace gridora
