/*
 * Exercises lookup of types by module, searches for subclasses and interface implementers, and
 * calls to static methods by name. Macros at namespace scope register the sample types and
 * methods, and the tests then query those shared registries, which may hold other types too.
 * Results are therefore filtered by the "Sample." name prefix before being compared. A sample's
 * root namespace decides its module, so moving a class changes the expected lists, which run
 * module by module and alphabetically within one.
 */
#include "framework/utilities/reflection_utilities.hpp"

#include <gtest/gtest.h>

#include <any>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/scene/component.hpp"

// Sample types, one family spread over every module. Each lives in the namespace of the module
// it stands for, since that is how modules are told apart.

namespace Fennowcraft::ReflectionSamples {

// Root of the sample family. It is registered itself, so interface searches include it while
// subclass searches leave it out.
class IShape {
public:
    virtual ~IShape() = default;
    virtual double Area() const = 0;
};

// Deliberately not registered: an interface only the compiler knows still links its family.
class IPolygon : public IShape {
public:
    virtual int Corners() const = 0;
};

class ShapeBase : public IShape {};  // abstract

// Reaches IShape only through IPolygon, so finding it shows that a link in the chain need not be
// registered.
class Square final : public IPolygon {
public:
    double Area() const override { return 1.0; }
    int Corners() const override { return 4; }
};

class Circle final : public ShapeBase {
public:
    double Area() const override { return 3.14; }
};

// Has no base and no descendants, for the empty search result. The last test also uses it as an
// owner with no static methods registered above.
class Unrelated {};

// A template base and types built on it, directly and one step removed.
template <typename... Ts>
class Holder {
public:
    virtual ~Holder() = default;
};
// The only sample that derives directly from a Holder with arguments.
class IntHolder : public Holder<int> {};
// Covers an empty argument pack, which must still count as Holder.
class EmptyHolder : public Holder<> {};
// Its direct base is IntHolder, not a Holder instance, so the template search must skip it
// although it is a Holder<int> by inheritance.
class DeepHolder : public IntHolder {};
template <typename T>
class OtherTemplate {};
// Uses the same argument as IntHolder with another template, so a match has to depend on the
// template and not on its arguments.
class OtherHolder : public OtherTemplate<int> {};

// Privately derived: not assignable to the base.
class Hidden : private IShape {
    // Makes the class concrete, leaving private inheritance as the only thing that keeps it out of
    // the results.
    double Area() const override { return 0.0; }
};

}  // namespace Fennowcraft::ReflectionSamples

namespace Platform::ReflectionSamples {
// A component registered without naming any base.
class Gizmo : public Platform::Component {};
}  // namespace Platform::ReflectionSamples

namespace Game::ReflectionSamples {

// Derives from a framework interface but belongs to the game module: the type's own namespace
// counts, not its base's.
class Triangle final : public Fennowcraft::ReflectionSamples::IPolygon {
public:
    double Area() const override { return 0.5; }
    int Corners() const override { return 3; }
};

// Stands in for the game's debug options class.
class DebugOptions {
public:
    // Shared by the whole process and never reset, so tests must compare it with an earlier
    // reading.
    static int nextLevelCalls;
    static void NextLevel() { ++nextLevelCalls; }
    static int Add(int a, int b) { return a + b; }
    static std::string Greet(const std::string& name) { return "Hello " + name; }
};
int DebugOptions::nextLevelCalls = 0;

}  // namespace Game::ReflectionSamples

// Declared outside any namespace, which places it in the app module.
class AppShape : public Fennowcraft::ReflectionSamples::ShapeBase {
public:
    double Area() const override { return 2.0; }
};

namespace FR = Fennowcraft::ReflectionSamples;
// The quoted text is the registered name and need not match the C++ name. The "Sample." prefix
// keeps a type visible to SampleNames; DebugOptions goes without it and is filtered out. IPolygon
// is left out here on purpose, as its searches must work without registration.
ZH_REGISTER_TYPE(FR::IShape, "Sample.IShape")
ZH_REGISTER_TYPE(FR::ShapeBase, "Sample.ShapeBase")
ZH_REGISTER_TYPE(FR::Square, "Sample.Square")
ZH_REGISTER_TYPE(FR::Circle, "Sample.Circle")
ZH_REGISTER_TYPE(FR::Unrelated, "Sample.Unrelated")
ZH_REGISTER_TYPE(FR::IntHolder, "Sample.IntHolder")
ZH_REGISTER_TYPE(FR::EmptyHolder, "Sample.EmptyHolder")
ZH_REGISTER_TYPE(FR::DeepHolder, "Sample.DeepHolder")
ZH_REGISTER_TYPE(FR::OtherHolder, "Sample.OtherHolder")
ZH_REGISTER_TYPE(FR::Hidden, "Sample.Hidden")
ZH_REGISTER_TYPE(Platform::ReflectionSamples::Gizmo, "Sample.Gizmo")
ZH_REGISTER_TYPE(Game::ReflectionSamples::Triangle, "Sample.Triangle")
ZH_REGISTER_TYPE(AppShape, "Sample.AppShape")
ZH_REGISTER_TYPE(Game::ReflectionSamples::DebugOptions, "DebugOptions")

using Game::ReflectionSamples::DebugOptions;
// The quoted text is the lookup key and is matched exactly, including case and spaces.
FENNOWCRAFT_REGISTER_STATIC_METHOD(DebugOptions, "NextLevel", &DebugOptions::NextLevel)
FENNOWCRAFT_REGISTER_STATIC_METHOD(DebugOptions, "Add", &DebugOptions::Add)
FENNOWCRAFT_REGISTER_STATIC_METHOD(DebugOptions, "Greet", &DebugOptions::Greet)

namespace {

using Fennowcraft::CodeModule;
using Fennowcraft::ReflectionUtilities;
using Platform::TypeInfo;
using Platform::TypeRegistry;

// Registered names of the sample types among `types` (other registered types are left out).
std::vector<std::string> SampleNames(const std::vector<const TypeInfo*>& types) {
    // Keeps the input order, so the comparisons below check the order of the search results as
    // well as their content.
    std::vector<std::string> names;
    for (const TypeInfo* type : types) {
        if (type->name().starts_with("Sample.")) names.push_back(type->name());
    }
    return names;
}

std::vector<std::string> ModuleNames(const std::vector<const CodeModule*>& modules) {
    std::vector<std::string> names;
    for (const CodeModule* module : modules) names.push_back(module->Name());
    return names;
}

using Names = std::vector<std::string>;

TEST(ReflectionModules, TypesBelongToTheModuleOfTheirRootNamespace) {
    struct Case {
        const TypeInfo& type;
        const char* module;
    };
    // int has no namespace and falls to app. Holder<Triangle> goes by the namespace of the
    // template, not by that of its game argument.
    for (const Case& c :
         {Case{TypeRegistry::Of<FR::Square>(), "framework"},
          Case{TypeRegistry::Of<Platform::ReflectionSamples::Gizmo>(), "platform"},
          Case{TypeRegistry::Of<Game::ReflectionSamples::Triangle>(), "game"},
          Case{TypeRegistry::Of<AppShape>(), "app"}, Case{TypeRegistry::Of<int>(), "app"},
          Case{TypeRegistry::Of<FR::Holder<Game::ReflectionSamples::Triangle>>(), "framework"}}) {
        EXPECT_EQ(CodeModule::Of(c.type).Name(), c.module) << c.type.name();
    }
    // at(0) throws if no module was found, which fails the test instead of reading past an empty
    // vector.
    const auto gameTypes = SampleNames(ReflectionUtilities::GetAssembliesByName("game").at(0)->Types());
    EXPECT_EQ(gameTypes, (Names{"Sample.Triangle"}));
}

TEST(ReflectionModules, AssembliesAreFoundByCaseSensitiveSubstring) {
    struct Case {
        std::string_view name;
        Names modules;
    };
    // "a" occurs in all four names, and the empty text is part of every string, so both return the
    // full list in module order. "games" is longer than "game" and matches nothing.
    const std::vector<Case> cases{
        {"game", {"game"}},
        {"frame", {"framework"}},
        {"a", {"platform", "framework", "game", "app"}},
        {"", {"platform", "framework", "game", "app"}},
        {"Game", {}},
        {"games", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ModuleNames(ReflectionUtilities::GetAssembliesByName(c.name)), c.modules) << c.name;
    }
}

TEST(ReflectionTypes, SubclassesAtAnyDepthInModuleOrder) {
    // Through an unregistered interface (IPolygon) and an abstract class (ShapeBase); the base
    // itself, unrelated and privately derived types are left out.
    EXPECT_EQ(
        SampleNames(ReflectionUtilities::GetAllSubclasses<FR::IShape>()),
        (Names{"Sample.Circle", "Sample.ShapeBase", "Sample.Square", "Sample.Triangle", "Sample.AppShape"}));
    EXPECT_EQ(SampleNames(ReflectionUtilities::GetAllSubclasses<FR::IPolygon>()),
              (Names{"Sample.Square", "Sample.Triangle"}));
    // Components found without their registration naming Component.
    EXPECT_EQ(SampleNames(ReflectionUtilities::GetAllSubclasses<Platform::Component>()),
              (Names{"Sample.Gizmo"}));
    EXPECT_TRUE(SampleNames(ReflectionUtilities::GetAllSubclasses<FR::Unrelated>()).empty());
}

TEST(ReflectionTypes, SubclassesWithinChosenModules) {
    const auto& shape = TypeRegistry::Of<FR::IShape>();
    EXPECT_EQ(SampleNames(ReflectionUtilities::GetAllSubclasses(
                  shape, ReflectionUtilities::GetAssembliesByName("game"))),
              (Names{"Sample.Triangle"}));
    // Modules are searched in the order given.
    const std::vector<const CodeModule*> appThenGame{ReflectionUtilities::GetAssembliesByName("app").at(0),
                                                     ReflectionUtilities::GetAssembliesByName("game").at(0)};
    EXPECT_EQ(SampleNames(ReflectionUtilities::GetAllSubclasses(shape, appThenGame)),
              (Names{"Sample.AppShape", "Sample.Triangle"}));
    // An empty module list means nothing is searched; it does not fall back to all modules.
    EXPECT_TRUE(ReflectionUtilities::GetAllSubclasses(shape, std::vector<const CodeModule*>{}).empty());
}

TEST(ReflectionTypes, TemplateBasesMatchDirectDescendantsOnly) {
    // DeepHolder is missing because only the direct base is compared with the template.
    EXPECT_EQ(SampleNames(ReflectionUtilities::GetAllSubclasses<FR::Holder>()),
              (Names{"Sample.EmptyHolder", "Sample.IntHolder"}));
    EXPECT_EQ(SampleNames(ReflectionUtilities::GetAllSubclasses<FR::OtherTemplate>()),
              (Names{"Sample.OtherHolder"}));
    const auto& holder = Fennowcraft::GenericTypeDefinition::Of<FR::Holder>();
    EXPECT_EQ(holder.Name(), "Fennowcraft::ReflectionSamples::Holder");
    // A definition matches instances whatever their arguments, even this one that was never
    // registered. IntHolder on the next line derives from an instance but is not one itself.
    EXPECT_TRUE(holder.IsDefinitionOf(TypeRegistry::Of<FR::Holder<int, float>>()));
    EXPECT_FALSE(holder.IsDefinitionOf(TypeRegistry::Of<FR::IntHolder>()));
    EXPECT_FALSE(holder.IsDefinitionOf(TypeRegistry::Of<FR::OtherTemplate<int>>()));
}

TEST(ReflectionTypes, TypesWithInterfaceIncludeTheInterfaceAndAbstractImplementers) {
    EXPECT_EQ(SampleNames(ReflectionUtilities::GetTypesWithInterface<FR::IShape>()),
              (Names{"Sample.Circle", "Sample.IShape", "Sample.ShapeBase", "Sample.Square", "Sample.Triangle",
                     "Sample.AppShape"}));
    // An unregistered interface lists its implementers only.
    EXPECT_EQ(SampleNames(ReflectionUtilities::GetTypesWithInterface<FR::IPolygon>()),
              (Names{"Sample.Square", "Sample.Triangle"}));
    // The relation is strict and follows accessible bases: Square passes through IPolygon, IShape
    // does not derive from itself, and Hidden is refused for its private base.
    EXPECT_TRUE(
        ReflectionUtilities::DerivesFrom(TypeRegistry::Of<FR::Square>(), TypeRegistry::Of<FR::IShape>()));
    EXPECT_FALSE(
        ReflectionUtilities::DerivesFrom(TypeRegistry::Of<FR::IShape>(), TypeRegistry::Of<FR::IShape>()));
    EXPECT_FALSE(
        ReflectionUtilities::DerivesFrom(TypeRegistry::Of<FR::Hidden>(), TypeRegistry::Of<FR::IShape>()));
}

TEST(ReflectionStaticMethods, DebugOptionsOperationsByExactName) {
    const Fennowcraft::StaticMethod* next = ReflectionUtilities::GetStaticMethodFromDebugOptions("NextLevel");
    // Lookup returns null for an unknown name, so the test must stop here before using the
    // pointer.
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(next->Name(), "NextLevel");
    const int before = DebugOptions::nextLevelCalls;
    // A void method has no result to wrap, so it comes back as an empty std::any.
    EXPECT_FALSE(next->Invoke().has_value());
    EXPECT_EQ(DebugOptions::nextLevelCalls, before + 1);

    // Wrong case, a trailing space, empty text and an unknown name each give null, not an
    // exception.
    for (std::string_view missing : {"nextLevel", "NextLevel ", "", "Restart"}) {
        EXPECT_EQ(ReflectionUtilities::GetStaticMethodFromDebugOptions(missing), nullptr) << missing;
    }
    EXPECT_EQ(ReflectionUtilities::GetStaticMethod("NoSuchType", "NextLevel"), nullptr);
    // Comparing pointers shows that both lookups reach the same registered object and not two
    // equal copies.
    EXPECT_EQ(ReflectionUtilities::GetStaticMethod("DebugOptions", "Add"),
              ReflectionUtilities::GetStaticMethodFromDebugOptions("Add"));
}

TEST(ReflectionStaticMethods, ArgumentsAreTypeChecked) {
    const Fennowcraft::StaticMethod* add = ReflectionUtilities::GetStaticMethodFromDebugOptions("Add");
    ASSERT_NE(add, nullptr);
    EXPECT_EQ(add->ParameterTypes().size(), 2U);
    // std::any_cast needs the exact stored type, so the result must be held as int.
    EXPECT_EQ(std::any_cast<int>(add->Call(2, 3)), 5);
    EXPECT_THROW(add->Call(2), std::invalid_argument);
    // The count is right, but a double is not converted to int as it would be in a direct call.
    EXPECT_THROW(add->Call(2, 3.0), std::invalid_argument);

    const Fennowcraft::StaticMethod* greet = ReflectionUtilities::GetStaticMethodFromDebugOptions("Greet");
    ASSERT_NE(greet, nullptr);
    // The method takes a const std::string&, and a std::string argument satisfies it; the
    // reference and const do not count in the type check.
    EXPECT_EQ(std::any_cast<std::string>(greet->Call(std::string("Ana"))), "Hello Ana");
    EXPECT_THROW(greet->Call("Ana"), std::invalid_argument);  // a const char*, not a std::string
}

TEST(ReflectionStaticMethods, RegistrationIsPerTypeAndFirstOneWins) {
    const auto& owner = TypeRegistry::Of<FR::Unrelated>();
    // This registration stays in the shared registry after the test ends, so the name and owner
    // must not clash with what other tests expect.
    const auto& first = ReflectionUtilities::RegisterStaticMethod(
        owner, Fennowcraft::StaticMethod::Make("Value", [] { return 1; }));
    const auto& second = ReflectionUtilities::RegisterStaticMethod(
        owner, Fennowcraft::StaticMethod::Make("Value", [] { return 2; }));
    // The second call returns the entry already stored and discards its own method, which is why
    // invoking "Value" gives 1 and not 2.
    EXPECT_EQ(&first, &second);
    EXPECT_EQ(std::any_cast<int>(ReflectionUtilities::GetStaticMethod(owner, "Value")->Invoke()), 1);
    // Another type's operations are its own.
    EXPECT_EQ(ReflectionUtilities::GetStaticMethod(TypeRegistry::Of<FR::Square>(), "Value"), nullptr);
    // The refused duplicate must not remain in the list either.
    EXPECT_EQ(ReflectionUtilities::GetStaticMethods(owner).size(), 1U);
}

}  // namespace
