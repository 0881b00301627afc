# One precompiled header of the Qt and standard headers that the windowed code includes most, made
# once and reused by every target that links Qt Widgets (directly or through a library of ours):
# parsing the Qt headers is most of the compile time of a windowed source file.
option(OSTRAKINE_PCH "Share one precompiled Qt header among the windowed targets" ON)

set(OSTRAKINE_PCH_HEADERS
    <algorithm> <functional> <map> <memory> <optional> <string> <vector>
    <QtCore/QObject> <QtCore/QString> <QtCore/QStringList> <QtCore/QTimer> <QtCore/QEvent>
    <QtGui/QPainter> <QtGui/QFont> <QtGui/QFontMetricsF> <QtGui/QKeyEvent>
    <QtWidgets/QApplication> <QtWidgets/QWidget> <QtWidgets/QDialog> <QtWidgets/QMainWindow>
    <QtWidgets/QAbstractScrollArea> <QtWidgets/QAction> <QtWidgets/QMenu> <QtWidgets/QLabel>
    <QtWidgets/QPushButton> <QtWidgets/QLineEdit> <QtWidgets/QComboBox> <QtWidgets/QCheckBox>
    <QtWidgets/QLayout> <QtWidgets/QBoxLayout> <QtWidgets/QTreeWidget> <QtWidgets/QListWidget>)

# Collects into out_var whether the target links Qt Widgets, following our own libraries.
function(_ostrakine_links_widgets target out_var)
    get_property(cached GLOBAL PROPERTY "_OSTRAKINE_WIDGETS_${target}" SET)
    if(cached)
        get_property(result GLOBAL PROPERTY "_OSTRAKINE_WIDGETS_${target}")
        set(${out_var} ${result} PARENT_SCOPE)
        return()
    endif()
    set_property(GLOBAL PROPERTY "_OSTRAKINE_WIDGETS_${target}" OFF)
    set(result OFF)
    get_target_property(type ${target} TYPE)
    set(libs)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
        get_target_property(direct ${target} LINK_LIBRARIES)
        if(direct)
            list(APPEND libs ${direct})
        endif()
    endif()
    get_target_property(interface ${target} INTERFACE_LINK_LIBRARIES)
    if(interface)
        list(APPEND libs ${interface})
    endif()
    foreach(lib IN LISTS libs)
        if(lib MATCHES "^Qt6::(Widgets|PrintSupport)$")
            set(result ON)
            break()
        endif()
        if(TARGET ${lib} AND NOT lib MATCHES "::")
            _ostrakine_links_widgets(${lib} linked)
            if(linked)
                set(result ON)
                break()
            endif()
        endif()
    endforeach()
    set_property(GLOBAL PROPERTY "_OSTRAKINE_WIDGETS_${target}" ${result})
    set(${out_var} ${result} PARENT_SCOPE)
endfunction()

function(_ostrakine_targets_below dir out_var)
    get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
    get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
    foreach(sub IN LISTS subdirs)
        _ostrakine_targets_below("${sub}" below)
        list(APPEND targets ${below})
    endforeach()
    set(${out_var} ${targets} PARENT_SCOPE)
endfunction()

# Gives every windowed C++ target of the tree the shared precompiled header. Called once, after
# every folder was added.
function(ostrakine_share_qt_pch)
    if(NOT OSTRAKINE_PCH OR NOT CMAKE_CXX_COMPILER_ID STREQUAL "GNU" OR NOT TARGET Qt6::Widgets)
        return()
    endif()
    add_library(ostrakine_qt_pch STATIC "${PROJECT_SOURCE_DIR}/cmake/pch/qtwidgets_pch.cpp")
    target_link_libraries(ostrakine_qt_pch PRIVATE Qt6::Widgets)
    target_precompile_headers(ostrakine_qt_pch PRIVATE ${OSTRAKINE_PCH_HEADERS})
    _ostrakine_targets_below("${PROJECT_SOURCE_DIR}" targets)
    foreach(target IN LISTS targets)
        get_target_property(type ${target} TYPE)
        if(NOT type MATCHES "^(STATIC_LIBRARY|EXECUTABLE|SHARED_LIBRARY|OBJECT_LIBRARY)$")
            continue()
        endif()
        get_target_property(sources ${target} SOURCES)
        if(NOT sources MATCHES "\\.cpp")
            continue()
        endif()
        _ostrakine_links_widgets(${target} widgets)
        if(widgets)
            target_precompile_headers(${target} REUSE_FROM ostrakine_qt_pch)
        endif()
    endforeach()
endfunction()
