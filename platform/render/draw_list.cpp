/*
 * Turns a scene into the batches one frame draws, and finds bounding spheres for point sets.
 * buildDrawList takes its matrices from the current camera, then passes each enabled mesh renderer
 * through a bounds lookup, a fog test and a frustum test. Survivors are grouped by mesh and
 * material, and the groups become the batches.
 */
#include "platform/render/draw_list.h"

#include <algorithm>
#include <map>
#include <utility>

#include "platform/core/game_object.h"
#include "platform/core/scene.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"

namespace engine {

Sphere boundingSphere(const std::vector<Vec3>& points) {
  if (points.empty()) return {};
  Vec3 lo = points.front(), hi = points.front();
  for (Vec3 p : points) {
    lo = {std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z)};
    hi = {std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z)};
  }
  // The radius reaches the furthest point, not the box's corner: (0, 0, 0) and (2, 0, 0) give
  // centre (1, 0, 0) and radius 1.
  Sphere s{(lo + hi) * 0.5f, 0};
  for (Vec3 p : points)
    s.radius = std::max(s.radius, distance(p, s.center));
  return s;
}

std::optional<DrawList> buildDrawList(const Scene& scene, float aspect, const MeshBounds& bounds) {
  const Camera* camera = Camera::current(scene);
  if (!camera) return std::nullopt;
  const GameObject& eye = camera->gameObject();
  DrawList list;
  list.cameraPosition = eye.position();
  list.view = Mat4::view(eye.position(), eye.rotation());
  // An aspect of zero or less becomes 1, as perspective divides by it.
  list.projection = Mat4::perspective(camera->fieldOfView, aspect > 0 ? aspect : 1,
                                      camera->nearClip, camera->farClip);
  list.look = RenderSettings::of(scene);
  Frustum frustum(list.projection * list.view);
  // Past the fog's end everything has the sky's colour: what lies wholly beyond it is unseen.
  const bool fogHides = list.look.fogEnd > list.look.fogStart && list.look.fogEnd > 0;

  std::map<std::pair<std::string, std::string>, std::vector<DrawInstance>> batches;
  std::map<std::string, std::optional<Sphere>> boundsOf;
  for (Component* c : scene.components()) {
    auto* r = dynamic_cast<MeshRenderer*>(c);
    if (!r || !r->isActiveAndEnabled()) continue;
    std::string key = r->meshKey();
    if (key.empty()) continue;
    auto known = boundsOf.find(key);
    // A nullopt answer is kept too, so each mesh key is looked up once per call however many
    // renderers share it.
    if (known == boundsOf.end()) known = boundsOf.emplace(key, bounds(key)).first;
    if (!known->second) continue;
    const GameObject& object = r->gameObject();
    Mat4 model = Mat4::transform(object.position(), object.rotation(), r->size);
    // The largest scale keeps an unevenly stretched mesh inside its sphere: size (1, 4, 1) turns
    // radius 0.5 into 2. A negative size mirrors the mesh, hence the absolute values.
    float largestScale = std::max({std::abs(r->size.x), std::abs(r->size.y), std::abs(r->size.z)});
    Sphere world{model.transformPoint(known->second->center), known->second->radius * largestScale};
    bool fogged =
        fogHides && distance(world.center, list.cameraPosition) - world.radius > list.look.fogEnd;
    if (fogged || !frustum.intersects(world)) {
      // Renderers skipped earlier, for an empty key or missing bounds, aren't counted.
      ++list.culled;
      continue;
    }
    batches[{key, r->material.path}].push_back({model, r->color});
  }
  for (auto& [key, instances] : batches)
    list.batches.push_back({key.first, key.second, std::move(instances)});
  return list;
}

}  // namespace engine
