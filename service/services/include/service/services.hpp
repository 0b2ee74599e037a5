#pragma once
// The services of a service item: what the tool can do for a product or for the general
// item (the problem solver, help and readme files, the uninstaller, web pages, the online
// update, address change, e-news, downloaded updates, stored help-desk reports), and the
// collector that decides which services an item has. Services are reference counted: a
// holder (TServiceRef) keeps its service alive.
#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "desktop/quorobj.hpp"
#include "service/model.hpp"
#include "service/report.hpp"

namespace dsk {
class TComponent;
class TCustomForm;
} // namespace dsk

namespace svc {

class IService {
public:
    virtual int AddRef() = 0;
    // Frees the service when the last reference goes.
    virtual int Release() = 0;
    // Removes what the service stands for; an assertion when it offers no deletion.
    virtual bool Delete(TServiceItem* item) = 0;
    // Prints what the service stands for; an assertion when it offers no printing.
    virtual bool Print(TServiceItem* item, int copies) = 0;
    // Runs the service; false when it failed to start.
    virtual bool Execute(TServiceItem* item) = 0;
    virtual bool CanDelete() const = 0;
    virtual bool CanPrint() const = 0;
    virtual std::string GetDescription() const = 0;
    virtual int GetHelpContext() const = 0;
    virtual std::uint8_t GetImageIndex() const = 0;
    virtual std::string GetName() const = 0;

protected:
    virtual ~IService() = default;
};
using TServiceRef = TIntfRef<IService>;

class IServiceCollector {
public:
    virtual int AddRef() = 0;
    virtual int Release() = 0;
    // Empties the list and fills it with the item's services.
    virtual void CollectServices(TServiceItem* item, std::vector<TServiceRef>& list) = 0;

protected:
    virtual ~IServiceCollector() = default;
};
using TServiceCollectorRef = TIntfRef<IServiceCollector>;

// The pictures of the services in the image lists of the service views.
enum : std::uint8_t {
    kImageProblemSolver = 0,
    kImageQuorvaniOnline = 1,
    kImageOnlineHelpdesk = 2,
    kImageOnlineShop = 3,
    kImageUpdate = 4,
    kImageAddressChange = 5,
    kImageENews = 6,
    kImageHelpFile = 7,
    kImageReadme = 8,
    kImageUninstall = 9,
    kImageHelpdeskReport = 10,
};

// A reference-counted object that frees itself with its last reference.
class TInterfacedObject : public dsk::TQuorObject {
public:
    int AddRefCount() { return ++m_refCount; }
    int ReleaseCount()
    {
        const int left = --m_refCount;
        if (left == 0)
            delete this;
        return left;
    }
    int RefCount() const { return m_refCount; }

private:
    int m_refCount = 0;
};

class TService : public TInterfacedObject, public IService {
public:
    const char* ClassName() const override { return "TService"; }
    int AddRef() override { return AddRefCount(); }
    int Release() override { return ReleaseCount(); }
    // Check their flag ("<class>.Delete: Service kan niet worden verwijderd.",
    // "<class>.Print: Service kan niet worden afgedrukt."); descendants call them first.
    bool Delete(TServiceItem* item) override;
    bool Print(TServiceItem* item, int copies) override;
    bool CanDelete() const override { return m_canDelete; }
    bool CanPrint() const override { return m_canPrint; }
    std::string GetDescription() const override { return m_description; }
    int GetHelpContext() const override { return m_helpContext; }
    std::uint8_t GetImageIndex() const override { return m_imageIndex; }
    std::string GetName() const override { return m_name; }

protected:
    // The help context is the number of the topic in the help-context table.
    TService(std::string name, std::string description, const std::string& helpTopic, std::uint8_t image);
    bool m_canDelete = false;
    bool m_canPrint = false;
    std::string m_description;
    std::uint8_t m_imageIndex = 0;
    int m_helpContext = 0;
    std::string m_name;
};

// A service that shows a form of a registered class modally.
class TFormService : public TService {
public:
    const char* ClassName() const override { return "TFormService"; }
    // Makes the form by class name (false when the class is not registered), prepares
    // it, shows it modally and frees it.
    bool Execute(TServiceItem* item) override;
    const std::string& FormClassName() const { return m_formClass; }

protected:
    TFormService(std::string formClass, std::string name, std::string description, const std::string& helpTopic,
                 std::uint8_t image);
    virtual void PrepareForm(dsk::TCustomForm* /*form*/) {}
    std::string m_formClass;
};

class TProblemSolverService : public TFormService {
public:
    TProblemSolverService();
    const char* ClassName() const override { return "TProblemSolverService"; }
};

class TOnlineUpdateService : public TFormService {
public:
    explicit TOnlineUpdateService(TServiceItem* item);
    const char* ClassName() const override { return "TOnlineUpdateService"; }
};

class TAddressChangeService : public TFormService {
public:
    TAddressChangeService();
    const char* ClassName() const override { return "TAddressChangeService"; }
};

class TENewsService : public TFormService {
public:
    TENewsService();
    const char* ClassName() const override { return "TENewsService"; }
};

// What the problem solver offers a report service: it takes the report and owns it.
class IReportReceiver {
public:
    virtual void SetReport(THelpdeskReport* report) = 0;

protected:
    virtual ~IReportReceiver() = default;
};

// A stored report: "Servicerapport <date and time of its CASE.RTF>"; deletes its folder and
// prints its text.
class THelpdeskReportService : public TFormService {
public:
    // Takes the report (freed with the service unless handed to the problem solver); a
    // report without CASE.RTF raises.
    THelpdeskReportService(TServiceItem* item, THelpdeskReport* report);
    ~THelpdeskReportService() override;
    const char* ClassName() const override { return "THelpdeskReportService"; }
    bool Delete(TServiceItem* item) override;
    bool Print(TServiceItem* item, int copies) override;
    THelpdeskReport* Report() const { return m_report; }

protected:
    void PrepareForm(dsk::TCustomForm* form) override;

private:
    THelpdeskReport* m_report = nullptr;
};

// A file opened with the desktop's opener, or a program started, in the file's folder.
class TExternalService : public TService {
public:
    const char* ClassName() const override { return "TExternalService"; }
    // False for an empty file; else opens the file (started with the parameters when the
    // service runs a program) with its folder as working folder.
    bool Execute(TServiceItem* item) override;
    const std::string& File() const { return m_file; }
    const std::vector<std::string>& Parameters() const { return m_parameters; }
    // The program and its parameters of a command line, split as a command line (quotes
    // group blanks): "" and none for an empty text.
    static void SplitCommandLine(const std::string& commandLine, std::string& program,
                                 std::vector<std::string>& parameters);

protected:
    // The file must exist ("<class>.Create: ... bestaat niet." otherwise).
    TExternalService(std::string file, std::vector<std::string> parameters, bool runsProgram, std::string name,
                     std::string description, const std::string& helpTopic, std::uint8_t image);
    std::string m_file;
    std::vector<std::string> m_parameters;
    bool m_runsProgram = false;
};

// A downloaded update program; deletable (with its digest file); for the general item it
// ends the tool after it started. It starts only while the SHA-256 digest kept beside it in
// "<file>.sha256" matches the file (Execute is false otherwise).
class TLocalUpdateService : public TExternalService {
public:
    TLocalUpdateService(TServiceItem* item, const std::string& file);
    const char* ClassName() const override { return "TLocalUpdateService"; }
    bool Execute(TServiceItem* item) override;
    bool Delete(TServiceItem* item) override;
    bool EndsProgram() const { return m_endProgram; }

private:
    bool m_endProgram = false;
};

class THelpfileService : public TExternalService {
public:
    explicit THelpfileService(TServiceItem* item);
    const char* ClassName() const override { return "THelpfileService"; }
};

class TReadmeService : public TExternalService {
public:
    explicit TReadmeService(TServiceItem* item);
    const char* ClassName() const override { return "TReadmeService"; }
};

class TUninstallService : public TExternalService {
public:
    explicit TUninstallService(TServiceItem* item);
    const char* ClassName() const override { return "TUninstallService"; }
};

// The file holding a downloaded program's checked digest, and whether the program still
// matches it.
std::string LocalUpdateDigestFile(const std::string& program);
bool LocalUpdateDigestMatches(const std::string& program);

// A web page opened in the browser; no browser: the constructor raises
// "<class>.Create: Geen Internetbrowser gevonden.".
class TBrowserService : public TService {
public:
    const char* ClassName() const override { return "TBrowserService"; }
    bool Execute(TServiceItem* item) override;
    const std::string& Url() const { return m_url; }

protected:
    TBrowserService(std::string url, std::string name, std::string description, const std::string& helpTopic,
                    std::uint8_t image);
    std::string m_url;
};

class TQuorvaniOnlineService : public TBrowserService {
public:
    TQuorvaniOnlineService();
    const char* ClassName() const override { return "TQuorvaniOnlineService"; }
};

class TOnlineHelpdeskService : public TBrowserService {
public:
    explicit TOnlineHelpdeskService(TServiceItem* item);
    const char* ClassName() const override { return "TOnlineHelpdeskService"; }
};

class TOnlineShopService : public TBrowserService {
public:
    explicit TOnlineShopService(TServiceItem* generalItem);
    const char* ClassName() const override { return "TOnlineShopService"; }
};

// The maker's home page when the registry names none.
inline constexpr const char* kBuiltInHomePage = "https://www.example.com/";
// The maker's home page: the store's "URL" of the shared NL key, else the built-in one.
std::string HomePage();

class TServiceCollector : public TInterfacedObject, public IServiceCollector {
public:
    const char* ClassName() const override { return "TServiceCollector"; }
    int AddRef() override { return AddRefCount(); }
    int Release() override { return ReleaseCount(); }
    // The standard services of the item (a service whose construction fails is left
    // out), then for a product one service per stored report in
    // "Reports\<product>\Report*" below the program folder.
    void CollectServices(TServiceItem* item, std::vector<TServiceRef>& list) override;
};

// Ends the program after a local update of the general item started (the tool's own end;
// tests record with it). An empty function puts the application's Terminate back.
void SetProgramEnd(std::function<void()> end);

} // namespace svc
