// Resource manager, sessions, search, name parsing, attributes and status texts.
#include <algorithm>
#include <cstring>

#include "expression.h"
#include "library.h"
#include "sim_entries.h"
#include "status_text.h"
#include "text_util.h"

using namespace visa_sim;
using namespace visa_sim::detail;

namespace visa_sim::detail {

namespace {

void copy_text(const std::string& text, ViChar* out, std::size_t capacity) {
    const std::size_t n = std::min(text.size(), capacity - 1);
    std::memcpy(out, text.data(), n);
    out[n] = '\0';
}

}  // namespace

void close_object(library& l, std::unique_lock<std::mutex>& lock, const std::shared_ptr<object>& obj) {
    obj->open = false;
    if (obj->kind == object_kind::resource_manager) {
        std::vector<std::shared_ptr<object>> children;
        for (auto& [n, child] : l.objects)
            if (child->open && child->parent == obj->number) children.push_back(child);
        for (auto& child : children) close_object(l, lock, child);
    }
    if (obj->kind == object_kind::instrument) {
        abort_jobs(l, lock, obj.get(), false);
        std::erase_if(l.events, [&](const raised_event& e) { return e.session == obj->number; });
        wait_handlers_idle(l, lock, obj->number);
        obj->handlers.clear();
        obj->enabled.clear();
        obj->window.reset();
        if (obj->res->lock_holder == obj->number) obj->res->lock_holder = 0;
        --obj->res->state.open_sessions;
    }
    l.objects.erase(obj->number);
    l.changed.notify_all();
}

std::optional<attribute_value> read_attribute(library& l, const object& obj, ViAttr id) {
    if (obj.kind == object_kind::find_list) return std::nullopt;
    if (obj.kind != object_kind::event) {
        switch (id) {
        case VI_ATTR_RSRC_MANF_ID: return std::uint64_t{l.manf_id};
        case VI_ATTR_RSRC_MANF_NAME: return l.manf_name;
        case VI_ATTR_RSRC_IMPL_VERSION: return std::uint64_t{l.impl_version};
        case VI_ATTR_RSRC_SPEC_VERSION: return std::uint64_t{VI_SPEC_VERSION};
        case VI_ATTR_RSRC_LOCK_STATE:
            return std::uint64_t{obj.res && obj.res->lock_holder ? std::uint64_t{VI_EXCLUSIVE_LOCK} : std::uint64_t{VI_NO_LOCK}};
        default: break;
        }
    }
    if (obj.kind == object_kind::resource_manager) {
        if (id == VI_ATTR_RSRC_NAME) return std::string();
        if (id == VI_ATTR_RSRC_CLASS) return std::string();
    }
    if (obj.kind == object_kind::instrument) {
        const resource& r = *obj.res;
        if (id == VI_ATTR_ASRL_AVAIL_NUM && r.global.count(id)) {
            std::uint64_t n = 0;
            const auto now = clock::now();
            for (const auto& c : r.output)
                if (c.ready <= now) n += c.bytes.size() - c.taken;
            return std::min<std::uint64_t>(n, 0xFFFFFFFFu);
        }
        if (obj.local.count(id) && obj.window) {
            const window_info& w = *obj.window;
            switch (id) {
            case VI_ATTR_WIN_ACCESS: return std::uint64_t{VI_DEREF_ADDR};
            case VI_ATTR_WIN_BASE_ADDR_32:
            case VI_ATTR_WIN_BASE_ADDR_64: return std::uint64_t{w.offset};
            case VI_ATTR_WIN_SIZE_32:
            case VI_ATTR_WIN_SIZE_64: return std::uint64_t{w.size};
            default: break;
            }
        }
        if (auto it = obj.local.find(id); it != obj.local.end()) return it->second;
        if (auto it = r.global.find(id); it != r.global.end()) return it->second;
        return std::nullopt;
    }
    if (auto it = obj.local.find(id); it != obj.local.end()) return it->second;
    return std::nullopt;
}

}  // namespace visa_sim::detail

namespace {

// The resource a name opens, and the alias the name was, if it was one.
ViStatus resolve(library& l, const char* name, std::shared_ptr<detail::resource>& out,
                 std::string* alias = nullptr) {
    if (!name) return VI_ERROR_INV_RSRC_NAME;
    for (const auto& r : l.resources) {
        for (const auto& a : r->aliases) {
            if (iequals(a, name)) {
                out = r;
                if (alias) *alias = a;
                return VI_SUCCESS;
            }
        }
    }
    const auto parsed = parse_resource_name(name);
    if (!parsed) return alias_syntax(name) ? VI_ERROR_RSRC_NFOUND : VI_ERROR_INV_RSRC_NAME;
    out = find_resource(l, parsed->canonical);
    return out ? VI_SUCCESS : VI_ERROR_RSRC_NFOUND;
}

// The resource manager a call names: VI_ERROR_INV_OBJECT for no object,
// VI_ERROR_NSUP_OPER for an object of another kind.
ViStatus resource_manager(library& l, ViSession sesn) {
    auto obj = find_object(l, sesn);
    if (!obj) return VI_ERROR_INV_OBJECT;
    return obj->kind == object_kind::resource_manager ? VI_SUCCESS : VI_ERROR_NSUP_OPER;
}

}  // namespace

extern "C" {

ViStatus visa_sim_viOpenDefaultRM(ViPSession vi) {
    library& l = lib();
    std::lock_guard lock(l.m);
    call c(l, "viOpenDefaultRM", {log_pointer(vi)});
    if (c.failed()) return *c.failed();
    if (!vi) return c.result(VI_ERROR_USER_BUF);
    auto rm = new_object(l, object_kind::resource_manager);
    rm->local[VI_ATTR_TMO_VALUE] = std::uint64_t{2000};
    rm->local[VI_ATTR_MAX_QUEUE_LENGTH] = std::uint64_t{50};
    rm->local[VI_ATTR_USER_DATA_32] = std::uint64_t{0};
    rm->local[VI_ATTR_USER_DATA_64] = std::uint64_t{0};
    *vi = rm->number;
    return c.result(VI_SUCCESS);
}

ViStatus visa_sim_viOpen(ViSession sesn, ViConstRsrc name, ViAccessMode mode, ViUInt32 timeout,
                         ViPSession vi) {
    library& l = lib();
    std::lock_guard lock(l.m);
    call c(l, "viOpen", {log_number(sesn), log_text(name), log_number(mode), log_number(timeout),
                         log_pointer(vi)});
    if (c.failed()) return *c.failed();
    if (!vi) return c.result(VI_ERROR_USER_BUF);
    *vi = VI_NULL;
    if (ViStatus s = resource_manager(l, sesn); s < 0) return c.result(s);
    if (mode & ~ViAccessMode{VI_EXCLUSIVE_LOCK | VI_LOAD_CONFIG}) return c.result(VI_ERROR_INV_ACC_MODE);
    std::shared_ptr<detail::resource> r;
    if (ViStatus s = resolve(l, name, r); s < 0) return c.result(s);
    if ((mode & VI_EXCLUSIVE_LOCK) && r->lock_holder) return c.result(VI_ERROR_RSRC_LOCKED);
    auto s = new_object(l, object_kind::instrument);
    s->parent = sesn;
    s->res = r;
    s->local = r->local_defaults;
    if (mode & VI_EXCLUSIVE_LOCK) r->lock_holder = s->number;
    ++r->state.open_sessions;
    *vi = s->number;
    return c.result(VI_SUCCESS);
}

ViStatus visa_sim_viClose(ViObject vi) {
    library& l = lib();
    std::unique_lock lock(l.m);
    call c(l, "viClose", {log_number(vi)});
    if (c.failed()) return *c.failed();
    if (vi == VI_NULL) return c.result(VI_WARN_NULL_OBJECT);
    auto obj = find_object(l, vi);
    if (!obj) return c.result(VI_ERROR_INV_OBJECT);
    const ViStatus own = c.result(VI_SUCCESS);
    close_object(l, lock, obj);
    return own;
}

ViStatus visa_sim_viFindRsrc(ViSession sesn, ViConstString expr, ViPFindList vi, ViPUInt32 retCnt,
                             ViChar desc[]) {
    library& l = lib();
    std::lock_guard lock(l.m);
    call c(l, "viFindRsrc", {log_number(sesn), log_text(expr), log_pointer(vi), log_pointer(retCnt),
                             log_pointer(desc)});
    if (c.failed()) {
        if (retCnt) *retCnt = 0;
        return *c.failed();
    }
    if (vi) *vi = VI_NULL;
    if (retCnt) *retCnt = 0;
    if (ViStatus s = resource_manager(l, sesn); s < 0) return c.result(s);
    if (!expr) return c.result(VI_ERROR_INV_EXPR);
    if (!desc) return c.result(VI_ERROR_USER_BUF);
    const auto pattern = expression::compile(expr);
    if (!pattern) return c.result(VI_ERROR_INV_EXPR);
    std::vector<std::string> matches;
    for (const auto& r : l.resources) {
        bool hit = pattern->matches(r->name.canonical);
        for (const auto& a : r->aliases) hit = hit || pattern->matches(a);
        if (hit) matches.push_back(r->name.canonical);
    }
    if (matches.empty()) return c.result(VI_ERROR_RSRC_NFOUND);
    copy_text(matches.front(), desc, VI_FIND_BUFLEN);
    if (retCnt) *retCnt = static_cast<ViUInt32>(matches.size());
    if (vi) {
        auto list = new_object(l, object_kind::find_list);
        list->parent = sesn;
        list->matches = std::move(matches);
        list->next_match = 1;
        *vi = list->number;
    }
    return c.result(VI_SUCCESS);
}

ViStatus visa_sim_viFindNext(ViFindList vi, ViChar desc[]) {
    library& l = lib();
    std::lock_guard lock(l.m);
    call c(l, "viFindNext", {log_number(vi), log_pointer(desc)});
    if (c.failed()) return *c.failed();
    auto list = find_object(l, vi);
    if (!list) return c.result(VI_ERROR_INV_OBJECT);
    if (list->kind != object_kind::find_list) return c.result(VI_ERROR_NSUP_OPER);
    if (!desc) return c.result(VI_ERROR_USER_BUF);
    if (list->next_match >= list->matches.size()) return c.result(VI_ERROR_RSRC_NFOUND);
    copy_text(list->matches[list->next_match++], desc, VI_FIND_BUFLEN);
    return c.result(VI_SUCCESS);
}

ViStatus visa_sim_viParseRsrcEx(ViSession rmSesn, ViConstRsrc rsrcName, ViPUInt16 intfType,
                                ViPUInt16 intfNum, ViChar rsrcClass[], ViChar expandedUnaliasedName[],
                                ViChar aliasIfExists[]);

ViStatus visa_sim_viParseRsrc(ViSession rmSesn, ViConstRsrc rsrcName, ViPUInt16 intfType,
                              ViPUInt16 intfNum) {
    return visa_sim_viParseRsrcEx(rmSesn, rsrcName, intfType, intfNum, nullptr, nullptr, nullptr);
}

ViStatus visa_sim_viParseRsrcEx(ViSession rmSesn, ViConstRsrc rsrcName, ViPUInt16 intfType,
                                ViPUInt16 intfNum, ViChar rsrcClass[], ViChar expandedUnaliasedName[],
                                ViChar aliasIfExists[]) {
    library& l = lib();
    std::lock_guard lock(l.m);
    const bool ex = rsrcClass || expandedUnaliasedName || aliasIfExists;
    std::optional<call> c;
    if (ex)
        c.emplace(l, "viParseRsrcEx",
                  std::initializer_list<std::string>{log_number(rmSesn), log_text(rsrcName),
                                                     log_pointer(intfType), log_pointer(intfNum),
                                                     log_pointer(rsrcClass),
                                                     log_pointer(expandedUnaliasedName),
                                                     log_pointer(aliasIfExists)});
    else
        c.emplace(l, "viParseRsrc",
                  std::initializer_list<std::string>{log_number(rmSesn), log_text(rsrcName),
                                                     log_pointer(intfType), log_pointer(intfNum)});
    if (c->failed()) return *c->failed();
    if (ViStatus s = resource_manager(l, rmSesn); s < 0) return c->result(s);
    std::shared_ptr<detail::resource> r;
    std::string alias;
    std::optional<resource_name> parsed;
    if (resolve(l, rsrcName, r, &alias) == VI_SUCCESS) {
        parsed = r->name;
        if (alias.empty() && !r->aliases.empty()) alias = r->aliases.front();
    } else if (rsrcName) {
        parsed = parse_resource_name(rsrcName);
    }
    if (!parsed) return c->result(rsrcName && alias_syntax(rsrcName) ? VI_ERROR_RSRC_NFOUND
                                                                     : VI_ERROR_INV_RSRC_NAME);
    if (intfType) *intfType = parsed->intf_type;
    if (intfNum) *intfNum = parsed->intf_num;
    if (rsrcClass) copy_text(parsed->rsrc_class, rsrcClass, VI_FIND_BUFLEN);
    if (expandedUnaliasedName) copy_text(parsed->canonical, expandedUnaliasedName, VI_FIND_BUFLEN);
    if (aliasIfExists) copy_text(alias, aliasIfExists, VI_FIND_BUFLEN);
    return c->result(VI_SUCCESS);
}

ViStatus visa_sim_viGetAttribute(ViObject vi, ViAttr attrName, void* attrValue) {
    library& l = lib();
    std::lock_guard lock(l.m);
    call c(l, "viGetAttribute", {log_number(vi), log_hex(attrName), log_pointer(attrValue)});
    if (c.failed()) return *c.failed();
    auto obj = find_object(l, vi);
    if (!obj) return c.result(VI_ERROR_INV_OBJECT);
    const attr_spec* spec = find_attribute(attrName);
    const auto value = spec ? read_attribute(l, *obj, attrName) : std::nullopt;
    if (!value) return c.result(VI_ERROR_NSUP_ATTR);
    if (!attrValue) return c.result(VI_ERROR_USER_BUF);
    if (const auto wide = l.widened.find(attrName); wide != l.widened.end() && spec->type != attr_type::string) {
        attr_store_as(spec->type, *value, wide->second, attrValue);
        l.widened.erase(wide);
    } else {
        attr_store(spec->type, *value, attrValue);
    }
    return c.result(VI_SUCCESS);
}

ViStatus visa_sim_viSetAttribute(ViObject vi, ViAttr attrName, ViAttrState attrValue) {
    library& l = lib();
    std::lock_guard lock(l.m);
    call c(l, "viSetAttribute", {log_number(vi), log_hex(attrName), log_number(attrValue)});
    if (c.failed()) return *c.failed();
    auto obj = find_object(l, vi);
    if (!obj) return c.result(VI_ERROR_INV_OBJECT);
    const attr_spec* spec = find_attribute(attrName);
    if (!spec || !read_attribute(l, *obj, attrName)) return c.result(VI_ERROR_NSUP_ATTR);
    if (spec->flags & attr_read_only || obj->kind == object_kind::event)
        return c.result(VI_ERROR_ATTR_READONLY);
    if (spec->type == attr_type::string) return c.result(VI_ERROR_NSUP_ATTR_STATE);
    const std::uint64_t v = attr_truncate(spec->type, attrValue);
    const ViUInt16 intf = obj->res ? obj->res->name.intf_type : 0;
    if (ViStatus s = check_attribute_state(attrName, v, intf); s < 0) return c.result(s);
    if (obj->res && obj->res->lock_holder && obj->res->lock_holder != obj->number)
        return c.result(VI_ERROR_RSRC_LOCKED);
    if (obj->kind == object_kind::instrument && !(spec->flags & attr_local))
        obj->res->global[attrName] = v;
    else
        obj->local[attrName] = v;
    return c.result(VI_SUCCESS);
}

ViStatus visa_sim_viStatusDesc(ViObject vi, ViStatus status, ViChar desc[]) {
    library& l = lib();
    std::lock_guard lock(l.m);
    std::string buffer = log_pointer(desc);
    if (desc && l.desc_probe) {
        const bool zero = std::all_of(desc, desc + l.desc_probe, [](ViChar ch) { return ch == 0; });
        buffer = (zero ? "&zero:" : "&dirty:") + std::to_string(l.desc_probe);
    }
    call c(l, "viStatusDesc", {log_number(vi), log_hex(static_cast<std::uint32_t>(status)), buffer});
    if (c.failed()) return *c.failed();
    if (!desc) return c.result(VI_ERROR_USER_BUF);
    if (auto it = l.status_texts.find(status); it != l.status_texts.end()) {
        // Scripted texts may fill the whole buffer, to test a caller's bounds.
        const std::string& text = it->second;
        if (text.size() >= 1024) std::memcpy(desc, text.data(), 1024);
        else std::memcpy(desc, text.c_str(), text.size() + 1);
        return c.result(VI_SUCCESS);
    }
    copy_text(status_description(status), desc, 256);
    return c.result(find_status(status) ? VI_SUCCESS : VI_WARN_UNKNOWN_STATUS);
}

}  // extern "C"
