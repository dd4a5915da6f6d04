#pragma once
// A row of tabs above a container that shows the selected tab's page.
// Pages stay attached while another tab is selected (hidden, so Window()
// stays valid); each selection calls the page's AttachedToWindow again. The
// first tab added is selected. The tab view's high colour draws the tabs'
// outlines; the focus tab is underlined in the keyboard navigation colour.

#include <string>
#include <vector>

#include "platform/interface/Alert.h"
#include "platform/interface/View.h"

class BTabView;

enum tab_position {
    B_TAB_FIRST = 999,
    B_TAB_FRONT,
    B_TAB_ANY,
};

class BTab
{
  public:
    explicit BTab(BView* target = nullptr);
    virtual ~BTab();

    void SetLabel(const char* label);
    const char* Label() const { return fLabel.c_str(); }
    // The page; the tab owns it once added to a tab view.
    BView* View() const { return fView; }
    void SetView(BView* view) { fView = view; }
    bool IsSelected() const;
    void SetEnabled(bool enabled) { fEnabled = enabled; }
    bool IsEnabled() const { return fEnabled; }

  private:
    friend class BTabView;
    std::string fLabel;
    BView* fView;
    BTabView* fOwner = nullptr;
    bool fEnabled = true;
};

class BTabView : public BView
{
  public:
    BTabView(BRect frame, const char* name, button_width width = B_WIDTH_AS_USUAL,
             uint32 resizingMode = B_FOLLOW_ALL,
             uint32 flags = B_FULL_UPDATE_ON_RESIZE | B_WILL_DRAW | B_NAVIGABLE_JUMP |
                            B_FRAME_EVENTS | B_NAVIGABLE);
    virtual ~BTabView();

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void AttachedToWindow() override;

    // The page is placed in the container below the tabs; a rectangle with
    // origin 0, 0 and the tab view's size less TabHeight() fills it.
    virtual void AddTab(BView* target, BTab* tab = nullptr);
    virtual BTab* RemoveTab(int32 index);
    virtual void Select(int32 index);
    int32 Selection() const { return fSelection; }
    int32 CountTabs() const { return int32(fTabs.size()); }
    BTab* TabAt(int32 index) const;
    int32 IndexOf(BTab* tab) const;
    virtual void SetFocusTab(int32 tab, bool focused);
    int32 FocusTab() const { return fFocus; }
    float TabHeight() const { return kTabHeight; }
    BRect TabFrame(int32 index) const;
    BView* ContainerView() const { return fContainer; }

    static constexpr float kTabHeight = 20;

  private:
    std::vector<BTab*> fTabs;
    BView* fContainer;
    int32 fSelection = -1;
    int32 fFocus = -1;
};
