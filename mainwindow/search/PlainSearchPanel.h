#pragma once

#include "mainwindow/neighbours/NeighbourServices.h"

#include <QFrame>

// The search panel when no record entry builds one: it builds no elements
// from the layout file, but reports the elements ("VxLayCompo_...") placed
// on it by others as the built panel does: their changes and the user
// leaving them.
class PlainSearchPanel : public SearchLayoutPanel {
public:
    explicit PlainSearchPanel(QWidget& Owner);

    QWidget& Widget() override { return *m_frame; }
    void CreateLayout(const Request&) override {}
    void DestroyLayout() override {}
    void UpdateLayout() override {}
    void UpdatePickList(const TVxDBField&) override {}
    // The element whose field is PROJECT.
    QWidget* ProjectControl() const override;

private:
    void connectElement(QWidget& Element);
    void changed(QObject* Sender);

    QFrame* m_frame;
};
