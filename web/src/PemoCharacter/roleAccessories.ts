// What the character wears for the optimizer's active expert role: a head item drawn in head
// units (origin at the head anchor, turning with the head) and a side prop in stage units. A role
// without its own pair (the general structurer, custom roles) wears the halo and the accent gem.
import { rgba } from './HeadFollower';
import { twinkle } from './twinkle';

export interface AccessoryScene {
  t: number;
  // 0.75..1: pulses small parts (lights, microphones, twinkles).
  twinkle: number;
  // The side prop's bobbing height in stage units.
  bob: number;
  perched: boolean;
  accent: readonly [number, number, number];
}

type Painter = (ctx: CanvasRenderingContext2D, scene: AccessoryScene) => void;

export interface RoleAccessory {
  head: Painter;
  side: Painter;
}

function roundRect(ctx: CanvasRenderingContext2D, x: number, y: number, w: number, h: number, r: number): void {
  ctx.beginPath();
  ctx.moveTo(x + r, y);
  ctx.arcTo(x + w, y, x + w, y + h, r);
  ctx.arcTo(x + w, y + h, x, y + h, r);
  ctx.arcTo(x, y + h, x, y, r);
  ctx.arcTo(x, y, x + w, y, r);
  ctx.closePath();
}

function paint(ctx: CanvasRenderingContext2D, fill: string | null, stroke: string | null, width = 1): void {
  if (fill) {
    ctx.fillStyle = fill;
    ctx.fill();
  }
  if (stroke) {
    ctx.lineWidth = width;
    ctx.strokeStyle = stroke;
    ctx.stroke();
  }
}

function circle(ctx: CanvasRenderingContext2D, x: number, y: number, r: number): void {
  ctx.beginPath();
  ctx.arc(x, y, r, 0, Math.PI * 2);
}

function line(ctx: CanvasRenderingContext2D, points: ReadonlyArray<readonly [number, number]>, colour: string, width: number): void {
  ctx.beginPath();
  points.forEach(([x, y], i) => (i === 0 ? ctx.moveTo(x, y) : ctx.lineTo(x, y)));
  ctx.lineWidth = width;
  ctx.strokeStyle = colour;
  ctx.stroke();
}

function star(ctx: CanvasRenderingContext2D, x: number, y: number, size: number, colour: string): void {
  twinkle(ctx, x, y, size);
  ctx.fillStyle = colour;
  ctx.fill();
}

// Grey text lines on a sheet, each `shorten` shorter than the one above.
function textLines(ctx: CanvasRenderingContext2D, x: number, y: number, width: number, gap: number, shorten: number, colour: string): void {
  for (let i = 0; i < 3; i++) line(ctx, [[x, y + i * gap], [x + width - i * shorten, y + i * gap]], colour, 1.3);
}

const softwareArchitect: RoleAccessory = {
  head(ctx) {
    circle(ctx, -13.8, 11.8, 8.2);
    paint(ctx, 'rgba(186, 230, 253, 0.22)', '#38BDF8', 1.5);
    ctx.beginPath();
    ctx.arc(-13.8, 11.8, 5.4, -2.6, -1.7);
    ctx.lineCap = 'round';
    paint(ctx, null, 'rgba(255, 255, 255, 0.9)', 1.2);
    for (const [x, y] of [[-19.8, 17.6], [-21.4, 21.1], [-22.5, 24.7], [-23.1, 28.3]]) {
      circle(ctx, x, y, 1.15);
      paint(ctx, '#BAE6FD', null);
    }
  },
  side(ctx, { bob }) {
    const [x, y] = [126, bob - 18];
    roundRect(ctx, x, y, 32, 24, 4);
    paint(ctx, 'rgba(15, 23, 42, 0.92)', '#38BDF8', 1.2);
    ['#FB7185', '#FBBF24', '#34D399'].forEach((colour, i) => {
      circle(ctx, x + 4.8 + i * 4.2, y + 4.2, 1.35);
      paint(ctx, colour, null);
    });
    ctx.font = '700 9.5px ui-monospace, SFMono-Regular, Menlo, monospace';
    ctx.textAlign = 'center';
    ctx.textBaseline = 'middle';
    ctx.fillStyle = '#7DD3FC';
    ctx.fillText('{ }', x + 16, y + 14.5);
  },
};

const officialDocument: RoleAccessory = {
  head(ctx, { t }) {
    ctx.save();
    ctx.translate(22.8, -23.5);
    ctx.rotate(-0.45);
    roundRect(ctx, -7, -2.3, 14, 4.6, 2.1);
    paint(ctx, '#DC2626', '#FDE047', 1);
    const swing = 1.4 * Math.sin(t * 0.0042);
    ctx.lineCap = 'round';
    line(ctx, [[6, 1.5], [6 + swing * 0.5, 5.5], [6 + swing, 9]], '#F59E0B', 1.1);
    ctx.beginPath();
    ctx.ellipse(6 + swing, 10.6, 1.4, 2.2, 0, 0, Math.PI * 2);
    paint(ctx, '#F59E0B', null);
    ctx.restore();
  },
  side(ctx, { bob }) {
    const [x, y] = [131.5, bob - 20.5];
    roundRect(ctx, x, y, 25, 29, 2.5);
    paint(ctx, '#FFFDF7', '#CBD5E1', 1);
    circle(ctx, x + 12.5, y + 5, 2.6);
    paint(ctx, '#DC2626', null);
    line(ctx, [[x + 3.5, y + 9.6], [x + 21.5, y + 9.6]], '#DC2626', 1.1);
    textLines(ctx, x + 4, y + 13.5, 17, 3.6, 0, '#94A3B8');
    roundRect(ctx, x + 15.5, y + 20.5, 6.5, 6.5, 1);
    paint(ctx, 'rgba(220, 38, 38, 0.16)', '#DC2626', 1.1);
  },
};

// Two loops and the knot of a bow around (0, 0).
function bow(ctx: CanvasRenderingContext2D, fill: string, edge: string, knot: string): void {
  for (const side of [-1, 1]) {
    ctx.beginPath();
    ctx.moveTo(0, 0);
    ctx.bezierCurveTo(side * 4, -6, side * 9.5, -4.5, side * 8.5, 0.5);
    ctx.bezierCurveTo(side * 8, 4.5, side * 3.5, 4, 0, 0);
    ctx.closePath();
    paint(ctx, fill, edge, 1);
  }
  circle(ctx, 0, 0, 1.9);
  paint(ctx, knot, edge, 0.8);
}

const copywritingStrategist: RoleAccessory = {
  head(ctx) {
    ctx.save();
    ctx.translate(22.5, -22.5);
    ctx.rotate(-0.3);
    bow(ctx, '#F59E0B', '#78350F', '#FDE68A');
    ctx.restore();
  },
  side(ctx, { t, twinkle: f, bob }) {
    ctx.save();
    ctx.translate(26, bob + 4);
    ctx.rotate(-0.48 + 0.08 * Math.sin(t * 0.005));
    ctx.beginPath();
    ctx.moveTo(0, -15);
    ctx.bezierCurveTo(5, -10, 4.5, 2, 0.6, 8);
    ctx.bezierCurveTo(-3.5, 2, -4.5, -10, 0, -15);
    ctx.closePath();
    paint(ctx, '#FDE68A', '#B45309', 1);
    ctx.lineCap = 'round';
    line(ctx, [[0, -11], [0.3, 13.5]], '#B45309', 1);
    ctx.setLineDash([2, 2]);
    ctx.beginPath();
    ctx.moveTo(0.5, 14.5);
    ctx.quadraticCurveTo(6, 19, 13, 16);
    paint(ctx, null, 'rgba(245, 158, 11, 0.85)', 1.1);
    ctx.setLineDash([]);
    star(ctx, 14.5, 15.4, 1.7 * f, '#FBBF24');
    ctx.restore();
  },
};

const imageGenerator: RoleAccessory = {
  head(ctx, { twinkle: f }) {
    ctx.save();
    ctx.translate(-21.5, -23);
    ctx.rotate(-0.28);
    roundRect(ctx, -2, -6.5, 4.5, 2.6, 0.8);
    paint(ctx, '#3B1D36', '#F472B6', 0.9);
    roundRect(ctx, -6.5, -4.5, 13, 9, 2);
    paint(ctx, '#3B1D36', '#F472B6', 1);
    circle(ctx, 0.5, 0.2, 2.9);
    paint(ctx, '#1E0B1B', '#F9A8D4', 0.9);
    circle(ctx, -0.5, -0.8, 0.8);
    paint(ctx, 'rgba(255, 255, 255, 0.9)', null);
    ctx.restore();
    star(ctx, -12.5, -30, 1.6 * f, '#FDE047');
  },
  side(ctx, { t, bob }) {
    ctx.save();
    ctx.translate(26, bob + 4);
    ctx.rotate(-0.12 + 0.05 * Math.sin(t * 0.0038));
    roundRect(ctx, -13.5, -14.5, 27, 29, 2.5);
    paint(ctx, '#FFF7FB', '#F472B6', 1);
    const sky = ctx.createLinearGradient(0, -12, 0, 7);
    sky.addColorStop(0, '#FBCFE8');
    sky.addColorStop(1, '#FDF2F8');
    ctx.fillStyle = sky;
    ctx.fillRect(-11, -12, 22, 19);
    circle(ctx, 5, -6, 3);
    paint(ctx, '#F59E0B', null);
    for (const [points, colour] of [
      [[[-11, 7], [-4, -3], [3, 7]], '#BE185D'],
      [[[-2, 7], [5, -0.5], [11, 7]], '#9D174D'],
    ] as const) {
      ctx.beginPath();
      points.forEach(([x, y]) => ctx.lineTo(x, y));
      ctx.closePath();
      paint(ctx, colour, null);
    }
    ctx.restore();
  },
};

const videoGenerator: RoleAccessory = {
  head(ctx, { twinkle: f }) {
    roundRect(ctx, -19.5, -33.9, 39, 8.8, 4.4);
    paint(ctx, 'rgba(15, 23, 42, 0.94)', '#06B6D4', 1.1);
    for (const x of [-13, -7, -1, 5]) {
      roundRect(ctx, x, -30.6, 3.6, 2.2, 1.1);
      paint(ctx, 'rgba(103, 232, 249, 0.9)', null);
    }
    ctx.save();
    ctx.globalAlpha *= f;
    circle(ctx, 13.5, -29.5, 1.8);
    paint(ctx, '#EF4444', null);
    ctx.restore();
  },
  side(ctx, { t, bob }) {
    const [x, y] = [128.5, bob - 5.5];
    roundRect(ctx, x, y, 29, 19, 2.5);
    paint(ctx, '#1E293B', '#06B6D4', 1.1);
    ctx.beginPath();
    ctx.moveTo(x + 11.5, y + 5);
    ctx.lineTo(x + 19, y + 9.5);
    ctx.lineTo(x + 11.5, y + 14);
    ctx.closePath();
    paint(ctx, '#22D3EE', null);
    ctx.save();
    ctx.translate(x, y);
    ctx.rotate(-(0.14 + 0.22 * Math.abs(Math.sin(t * 0.0042))));
    ctx.beginPath();
    ctx.rect(0, -4.8, 29, 4.8);
    ctx.save();
    ctx.clip();
    ctx.fillStyle = '#F8FAFC';
    ctx.fillRect(0, -4.8, 29, 4.8);
    ctx.fillStyle = '#1E293B';
    for (let s = 0; s < 5; s++) {
      ctx.beginPath();
      ctx.moveTo(s * 6.5 + 1, 0);
      ctx.lineTo(s * 6.5 + 4.5, -4.8);
      ctx.lineTo(s * 6.5 + 7.5, -4.8);
      ctx.lineTo(s * 6.5 + 4, 0);
      ctx.closePath();
      ctx.fill();
    }
    ctx.restore();
    ctx.beginPath();
    ctx.rect(0, -4.8, 29, 4.8);
    paint(ctx, null, '#06B6D4', 1);
    ctx.restore();
  },
};

const researchAnalyst: RoleAccessory = {
  head(ctx) {
    for (const x of [-13.8, 13.8]) {
      circle(ctx, x, 12.2, 7.6);
      paint(ctx, 'rgba(209, 250, 229, 0.18)', '#047857', 1.4);
    }
    ctx.beginPath();
    ctx.moveTo(-6.2, 11.4);
    ctx.quadraticCurveTo(0, 8.2, 6.2, 11.4);
    paint(ctx, null, '#047857', 1.3);
  },
  side(ctx, { bob }) {
    const [x, y] = [132, bob - 18.5];
    roundRect(ctx, x, y, 24, 27, 2.5);
    paint(ctx, '#F8FAFC', '#94A3B8', 1);
    roundRect(ctx, x + 8, y - 2, 8, 4, 1.2);
    paint(ctx, '#059669', null);
    textLines(ctx, x + 3.5, y + 7.5, 17, 4, 0, '#94A3B8');
    ctx.lineCap = 'round';
    line(ctx, [[x + 24, y + 23], [x + 28.5, y + 27.5]], '#D97706', 2.2);
    circle(ctx, x + 20, y + 19, 5.6);
    paint(ctx, 'rgba(209, 250, 229, 0.55)', '#047857', 1.5);
  },
};

const visualDirector: RoleAccessory = {
  head(ctx, { twinkle: f }) {
    ctx.save();
    ctx.translate(7.5, -30.5);
    ctx.rotate(0.24);
    ctx.beginPath();
    ctx.ellipse(0, -1.5, 17, 6.8, 0, 0, Math.PI * 2);
    paint(ctx, '#3B334A', '#241E2E', 0.9);
    ctx.beginPath();
    ctx.ellipse(0, 2.2, 14.5, 3, 0, 0, Math.PI);
    paint(ctx, null, '#A855F7', 2);
    circle(ctx, 1.5, -8.6, 1.7);
    paint(ctx, '#3B334A', null);
    ctx.restore();
    star(ctx, 24, -37, 1.8 * f, '#FDE047');
  },
  side(ctx, { t, perched }) {
    const cy = perched ? 122 : 108;
    ['#A855F7', '#F472B6', '#F59E0B'].forEach((colour, i) => {
      const angle = t * 0.0022 + (i * 2 * Math.PI) / 3;
      star(ctx, 94 + 29 * Math.cos(angle), cy + 9 * Math.sin(angle), 2.5 + 0.5 * Math.sin(t * 0.007 + i), colour);
    });
  },
};

const productManager: RoleAccessory = {
  head(ctx, { twinkle: f }) {
    ctx.beginPath();
    ctx.moveTo(28.4, 7);
    ctx.quadraticCurveTo(26.5, 21, 12.8, 22.6);
    ctx.lineCap = 'round';
    paint(ctx, null, '#1E3A8A', 1.6);
    ctx.beginPath();
    ctx.ellipse(29.2, 3.2, 3.2, 5, 0, 0, Math.PI * 2);
    paint(ctx, '#2563EB', '#1E3A8A', 1);
    circle(ctx, 10.8, 22.8, 1.6 + 0.8 * f);
    paint(ctx, '#60A5FA', '#1E3A8A', 0.8);
  },
  side(ctx, { bob }) {
    const [x, y] = [128, bob - 19];
    roundRect(ctx, x, y, 30, 26, 3);
    paint(ctx, '#F8FAFC', '#93C5FD', 1);
    for (let row = 0; row < 3; row++) {
      const rowY = y + 6 + row * 7;
      ctx.beginPath();
      ctx.rect(x + 4, rowY - 2, 4, 4);
      paint(ctx, 'rgba(37, 99, 235, 0.18)', '#2563EB', 1);
      line(ctx, [[x + 11, rowY], [x + 26 - row * 2.5, rowY]], '#94A3B8', 1.3);
    }
  },
};

const haloAndGem: RoleAccessory = {
  head(ctx, { twinkle: f, accent }) {
    ctx.lineWidth = 1.6;
    for (const [turn, colour] of [[-0.22, rgba(accent, 1)], [0.22, '#FDE047']] as const) {
      ctx.beginPath();
      ctx.ellipse(0, -40.5, 19.5, 4.8, turn, 0, Math.PI * 2);
      ctx.strokeStyle = colour;
      ctx.stroke();
    }
    star(ctx, 19, -44, 2.2 * f, '#FEF08A');
  },
  side(ctx, { t, bob, accent }) {
    ctx.save();
    ctx.translate(27, bob + 3);
    ctx.rotate(0.14 * Math.sin(t * 0.0025));
    const r = 9.2;
    const [top, right, bottom, left, middle] = [[0, -r], [r * 0.8, -r * 0.2], [0, r], [-r * 0.8, -r * 0.2], [0, -r * 0.2]] as const;
    const facet = (points: ReadonlyArray<readonly number[]>, fill: string) => {
      ctx.beginPath();
      points.forEach(([x, y]) => ctx.lineTo(x, y));
      ctx.closePath();
      paint(ctx, fill, null);
    };
    facet([top, right, bottom, left], rgba(accent, 1));
    facet([top, right, middle], 'rgba(255, 255, 255, 0.34)');
    facet([middle, right, bottom], 'rgba(255, 255, 255, 0.22)');
    facet([top, left, middle], 'rgba(255, 255, 255, 0.46)');
    ctx.restore();
  },
};

const ROLE_ACCESSORIES: Readonly<Record<string, RoleAccessory>> = {
  software_architect: softwareArchitect,
  official_document: officialDocument,
  copywriting_strategist: copywritingStrategist,
  image_generator: imageGenerator,
  video_generator: videoGenerator,
  research_analyst: researchAnalyst,
  visual_director: visualDirector,
  product_manager: productManager,
};

export function accessoryOf(roleId: string): RoleAccessory {
  return Object.prototype.hasOwnProperty.call(ROLE_ACCESSORIES, roleId) ? ROLE_ACCESSORIES[roleId] : haloAndGem;
}
