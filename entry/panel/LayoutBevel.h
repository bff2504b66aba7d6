#pragma once

#include <QWidget>

// A lowered bevel of a layout (types 520 to 524): an etched frame or one
// etched edge, drawn in the palette's dark and light colours.
class TLayoutBevel : public QWidget {
    Q_OBJECT
public:
    enum Shape { Frame, TopLine, BottomLine, LeftLine, RightLine };

    explicit TLayoutBevel(Shape Shape, QWidget* parent = nullptr);
    Shape BevelShape() const { return m_shape; }
    // The designer's outline choice.
    void SetBevelShape(Shape Value) {
        m_shape = Value;
        update();
    }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Shape m_shape;
};
