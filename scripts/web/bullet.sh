#!/usr/bin/env bash
# Bullet for the browser build: only LinearMath, BulletCollision and BulletDynamics, in single
# precision like Debian's desktop package, so that both builds simulate alike.
PACKAGE=bullet VERSION=3.24+dfsg-2
source "$(dirname "$0")/common.sh"
zh_dep_begin
zh_step emcmake cmake -S "$SRC" -B "$WORK/build" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$PREFIX" \
    -DUSE_DOUBLE_PRECISION=OFF -DBUILD_SHARED_LIBS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
    -DBUILD_BULLET2_DEMOS=OFF -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF \
    -DBUILD_ENET=OFF -DBUILD_CLSOCKET=OFF -DINSTALL_LIBS=ON -DBUILD_BULLET3=OFF
zh_step cmake --build "$WORK/build" -j"$ZH_WEB_JOBS" --target LinearMath BulletCollision BulletDynamics
for lib in LinearMath BulletCollision BulletDynamics; do
    cp "$WORK/build/src/$lib/lib$lib.a" "$PREFIX/lib/"
done
# The headers, laid out as Debian's package has them (include/bullet/...).
mkdir -p "$PREFIX/include/bullet"
(cd "$SRC/src" && find . \( -name '*.h' -o -name '*.hpp' \) -exec cp --parents {} "$PREFIX/include/bullet/" \;)
zh_dep_done
