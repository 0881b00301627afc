// The windowed layer's own texts (untitled name, save question, file dialog titles) by their ids;
// a program that has its own string table lets the layer look there first.
#pragma once

#include <functional>
#include <string>

using UINT = unsigned int;

constexpr UINT AFX_IDS_OPENFILE = 61440;     // title of an open dialog
constexpr UINT AFX_IDS_SAVEFILE = 61441;     // title of a save dialog
constexpr UINT AFX_IDS_ALLFILTER = 61442;    // the all-files filter label
constexpr UINT AFX_IDS_UNTITLED = 61443;     // the name of a document without a name
constexpr UINT AFX_IDS_SAVEFILECOPY = 61444; // title of a save dialog that saves a copy
constexpr UINT AFX_IDS_IDLEMESSAGE = 57345;  // the status bar's idle text
constexpr UINT AFX_IDP_FAILED_TO_OPEN_DOC = 61697;
constexpr UINT AFX_IDP_FAILED_TO_SAVE_DOC = 61698;
constexpr UINT AFX_IDP_ASK_TO_SAVE = 61699; // "%1" stands for the document's name
constexpr UINT AFX_IDP_FAILED_TO_CREATE_DOC = 61700;
constexpr UINT AFX_IDP_PARSE_INT = 61712;       // a box that takes a number holds none
constexpr UINT AFX_IDP_PARSE_INT_RANGE = 61714; // a number outside "%1" to "%2"

// The text of id: the program's source when it has one for id, else the layer's own text, else
// an empty string.
std::string AfxLoadString(UINT id);
// The text of id with its first "%1" (or, when it has none, its first "%s") replaced by arg.
std::string AfxFormatString1(UINT id, const std::string& arg);
// The text of id with its "%1" and "%2" replaced by the arguments.
std::string AfxFormatString2(UINT id, const std::string& arg1, const std::string& arg2);
// The program's string table (nullptr or an empty answer falls back to the layer's texts).
void SetAfxStringSource(std::function<const char*(UINT)> source);
