// The control and string ids of the New Document and New Project galleries.
#pragma once

// The gallery both dialogs share.
constexpr int IDC_TEMPLATE_CATEGORIES = 1015;
constexpr int IDC_TEMPLATE_LIST = 1016;
constexpr int IDC_TEMPLATE_DESCRIPTION = 1227;
constexpr int IDC_TEMPLATE_OK = 1228;
// The name and the location, with the browse button; the New Project dialog's hidden edit that
// receives the chosen folder.
constexpr int IDC_NEW_NAME = 1248;
constexpr int IDC_NEW_LOCATION = 1249;
constexpr int IDC_NEW_CHOSEN_FOLDER = 1250;
constexpr int IDC_NEW_BROWSE = 1224;

constexpr unsigned IDS_NEW_DOCUMENT_FOLDER_TITLE = 191;
constexpr unsigned IDS_NEW_PROJECT_FOLDER_TITLE = 192;
constexpr unsigned IDS_NEW_PROJECT_EXISTS = 194;
constexpr unsigned IDS_NEW_DOCUMENT_EXISTS = 195;
constexpr unsigned IDS_NEW_PROJECT_FAILED = 196;
constexpr unsigned IDS_NEW_PROJECT_CATEGORY = 198;
constexpr unsigned IDS_BASIC_PROJECT_NAME = 199;
constexpr unsigned IDS_BASIC_PROJECT_DESCRIPTION = 200;
constexpr unsigned IDS_NEW_DOCUMENT_CATEGORY = 201;
constexpr unsigned IDS_EMPTY_DOCUMENT_NAME = 202;
constexpr unsigned IDS_EMPTY_DOCUMENT_DESCRIPTION = 203;
constexpr unsigned IDS_CANNOT_CREATE_FILE = 206;
