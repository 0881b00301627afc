// Support of the windowed editor's tests: the Qt application, an application object whose
// profile lives in a registry sandbox, scripted prompts, and a buffer shown in an edit view.
#pragma once

#include "editortest.h"
#include "editview.h"
#include "scriptedpromptservice.h"
#include "settingsapp.h"
#include "testsupport.h"
#include "textbuffer.h"
#include "winapp.h"
#include "windowtestsupport.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace editoruitest
{

using editortest::Fill;
using editortest::Lines;
using testsupport::AppInstance;

inline std::string Pos(TextPos pos)
{
    return "(" + std::to_string(pos.x) + ", " + std::to_string(pos.y) + ")";
}

// A shown, focused edit view over a buffer of its own.
class EditViewTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        view.resize(640, 400);
        view.show();
        QApplication::setActiveWindow(&view);
        view.setFocus();
        QApplication::processEvents();
    }
    void Load(const std::vector<std::string>& lines)
    {
        Fill(buffer, lines);
        view.BindBuffer(&buffer);
        view.setFocus();
    }
    void Key(int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(&view, static_cast<Qt::Key>(key), modifiers);
    }
    // Typed characters as the keyboard delivers them (QTest's own typing knows only Latin-1).
    void Type(const QString& text)
    {
        for (const QChar ch : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(&view, &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(&view, &release);
        }
    }
    void Caret(TextPos pos)
    {
        view.SetCursorPos(pos);
        view.SetSelection(pos, pos);
    }
    TextPos Cursor() const { return view.GetCursorPos(); }
    std::string Selected()
    {
        TextPos start;
        TextPos end;
        view.GetSelection(start, end);
        std::string text;
        view.GetRangeText(start, end, text);
        return text;
    }
    // The text of a command as a menu item shows it.
    std::string MenuText(UINT id)
    {
        CCmdUI ui(id, CCmdUI::Kind::MenuItem);
        UpdateCommandState(view, ui);
        return ui.m_text.value_or("");
    }
    bool Enabled(UINT id)
    {
        CCmdUI ui(id);
        UpdateCommandState(view, ui);
        return ui.m_bEnabled;
    }

    AppInstance app;
    testsupport::RegistrySandbox registry;
    CSettingsApp winApp;
    CScriptedPromptService prompts;
    CTextBuffer buffer;
    CEditView view;
};

} // namespace editoruitest
