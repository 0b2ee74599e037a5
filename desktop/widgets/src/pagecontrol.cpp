// The page control and its tab sheets over Qt's tab widget.
#include <QAbstractItemView>
#include <QAbstractTextDocumentLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

#include "desktop/cp1252.hpp"
#include "desktop/stdctrls.hpp"
#include "desktop/utils.hpp"
#include "plat/msgbox.hpp"
#include "qtbridge.hpp"

namespace dsk {

// Page control

TTabSheet::TTabSheet(TComponent* owner) : TWinControl(owner, new QWidget)
{
    // The sheet is a container and takes no focus itself, neither by Tab nor by a click.
    SetTabStop(false);
    Widget()->setFocusPolicy(Qt::NoFocus);
}

// The page control is null here when it was destroyed first: its destructor clears the back
// pointers so that sheets outliving it do not call into it.
TTabSheet::~TTabSheet()
{
    if (m_pageControl)
        m_pageControl->RemovePage(this);
}

void TTabSheet::SetPageControl(TPageControl* pc)
{
    SetParent(pc);
}

// The sheet leaves its old page control before the base class changes the parent. AddPage comes
// last because QTabWidget::addTab moves the widget into the tab widget's own stack, so nothing may
// reparent it afterwards. With a parent that is no page control the sheet ends up without one, and
// PageIndex gives -1.
void TTabSheet::SetParent(TWinControl* parent)
{
    if (m_pageControl)
        m_pageControl->RemovePage(this);
    TWinControl::SetParent(parent);
    m_pageControl = dynamic_cast<TPageControl*>(parent);
    if (m_pageControl)
        m_pageControl->AddPage(this);
}

void TTabSheet::SetCaption(const std::string& text)
{
    m_caption = text;
    if (m_pageControl)
        m_pageControl->RebuildTabs();
}

// A sheet with a hidden tab stays in the page list and in the tab widget, so the indexes of both
// keep matching.
void TTabSheet::SetTabVisible(bool v)
{
    m_tabVisible = v;
    if (m_pageControl)
        m_pageControl->RebuildTabs();
}

void TTabSheet::SetEnabled(bool v)
{
    TWinControl::SetEnabled(v);
    if (m_pageControl)
        m_pageControl->RebuildTabs();
}

int TTabSheet::PageIndex() const
{
    if (!m_pageControl)
        return -1;
    const auto& p = m_pageControl->m_pages;
    return static_cast<int>(std::find(p.begin(), p.end(), this) - p.begin());
}

TPageControl::TPageControl(TComponent* owner) : TWinControl(owner, new QTabWidget)
{
    SetTabStop(true);
    SetBounds(0, 0, 289, 193);
    auto* tw = Q<QTabWidget>(this);
    tw->setFocusPolicy(Qt::TabFocus);
    // Runs the user's switches; m_switching filters out those made by the code. With sheets A and
    // B and A active, a click on B arrives with index 1 after Qt has already switched. If
    // OnChanging clears allow, the tab widget is put back to index 0 and m_active never changes.
    QObject::connect(tw, &QTabWidget::currentChanged, [this](int index) {
        if (m_switching)
            return;
        TTabSheet* to = index >= 0 && index < PageCount() ? Page(index) : nullptr;
        if (to == m_active)
            return;
        bool allow = true;
        Application().Guard([&] {
            if (OnChanging)
                OnChanging(this, allow);
        });
        if (!allow) {
            m_switching = true;
            Q<QTabWidget>(this)->setCurrentIndex(ActivePageIndex());
            m_switching = false;
            return;
        }
        // Set before Change runs, so that handlers already see the new page.
        m_active = to;
        Application().Guard([&] { Change(); });
    });
}

TPageControl::~TPageControl()
{
    // Removing the pages is no switch of the user's.
    QObject::disconnect(Widget(), nullptr, nullptr, nullptr);
    m_switching = true;
    // Sheets may be destroyed later than the control; with the pointer cleared their destructors
    // skip RemovePage.
    for (TTabSheet* p : m_pages)
        p->m_pageControl = nullptr;
    m_pages.clear();
}

// The tabs are rebuilt before TabHeight is asked, so the tab bar's size hint counts the new tab.
// At 289 by 193 with tabs 20 high the sheet gets 4, 24, 281, 165. The first sheet becomes active
// without OnChanging or Change.
void TPageControl::AddPage(TTabSheet* p)
{
    m_pages.push_back(p);
    RebuildTabs();
    // A new sheet fills the display area below the tabs, as a designer places it (a form
    // may size it otherwise afterwards).
    const int tabs = TabHeight();
    p->SetBounds(4, tabs + 4, std::max(0, Width() - 8), std::max(0, Height() - tabs - 8));
    if (!m_active)
        SetActivePage(p);
}

// Leaves the sheet's own pointer to the control alone: SetParent overwrites it and the destructor
// needs it no more.
void TPageControl::RemovePage(TTabSheet* p)
{
    m_pages.erase(std::remove(m_pages.begin(), m_pages.end(), p), m_pages.end());
    if (m_active == p)
        m_active = m_pages.empty() ? nullptr : m_pages.front();
    RebuildTabs();
}

// Builds the tabs anew in the order of m_pages, so a tab's index is also its page's index.
// Removing and adding tabs makes Qt emit currentChanged, hence m_switching. removeTab does not
// delete the page's widget.
void TPageControl::RebuildTabs()
{
    auto* tw = Q<QTabWidget>(this);
    m_switching = true;
    while (tw->count() > 0)
        tw->removeTab(0);
    for (std::size_t i = 0; i < m_pages.size(); ++i) {
        TTabSheet* p = m_pages[i];
        const int at = tw->addTab(p->Widget(), ToQ(p->Caption()));
        tw->setTabVisible(at, p->TabVisible());
        tw->setTabEnabled(at, p->Enabled());
    }
    if (m_active)
        tw->setCurrentIndex(ActivePageIndex());
    m_switching = false;
}

// A switch by the program: m_switching keeps OnChanging and Change from running.
void TPageControl::SetActivePage(TTabSheet* page)
{
    m_active = page;
    m_switching = true;
    Q<QTabWidget>(this)->setCurrentIndex(ActivePageIndex());
    m_switching = false;
}

int TPageControl::ActivePageIndex() const
{
    const auto it = std::find(m_pages.begin(), m_pages.end(), m_active);
    return it == m_pages.end() ? -1 : static_cast<int>(it - m_pages.begin());
}

void TPageControl::SetActivePageIndex(int i)
{
    SetActivePage(i >= 0 && i < PageCount() ? Page(i) : nullptr);
}

int TPageControl::TabHeight() const
{
    return m_tabHeight > 0 ? m_tabHeight : Q<QTabWidget>(this)->tabBar()->sizeHint().height();
}

void TPageControl::SetTabHeight(int h)
{
    m_tabHeight = h;
    Widget()->setStyleSheet(h > 0 ? QString("QTabBar::tab { height: %1px; }").arg(h) : QString());
}

void TPageControl::SetButtonTabs(bool v)
{
    m_buttonTabs = v;
    Q<QTabWidget>(this)->setDocumentMode(v);
}

// Leaves m_switching alone, so that currentChanged asks OnChanging as for a real click; the result
// tells whether the switch was let through. The list is searched before the page is dereferenced,
// so null gives false.
bool TPageControl::SelectPageByUser(TTabSheet* page)
{
    const auto it = std::find(m_pages.begin(), m_pages.end(), page);
    if (it == m_pages.end() || !page->Enabled() || !page->TabVisible())
        return false;
    Q<QTabWidget>(this)->setCurrentIndex(static_cast<int>(it - m_pages.begin()));
    return m_active == page;
}

void TPageControl::ShowChild(TControl* child)
{
    if (auto* p = dynamic_cast<TTabSheet*>(child); p && p->PageControl() == this)
        SetActivePage(p);
    TWinControl::ShowChild(child);
}

} // namespace dsk
